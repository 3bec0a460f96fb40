/*
 * Saves a painting or flipbook as a folder tree and loads it back. write() runs on the calling
 * thread: it copies the changed layers out of the paint manager, writes the root index and hands
 * the copies to a pool thread. There writeFrames() fills one folder per frame with an index and
 * layer files, and finalize() adds the unchanged files of the previous save and swaps the folders.
 * finish() records the result under m_stateMutex and wakes waitForFinished(). restore() reads the
 * same tree and rebuilds the layer stacks while undo is suspended.
 */
#include "AutoSave/Recovery/AutoSaveIO.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <set>

#include "AutoSave/Recovery/AutoSaveRestoreManager.h"
#include "FileFormats/Framework/PaintManagerAccess.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Session/Documents/FlipbookDocument.h"
#include "Session/Documents/StillDocument.h"

Q_LOGGING_CATEGORY(lcAutoSaveIO, "autosave.io")

using omString::IString;
using Handle = omPaintManagerAccess::Handle;

namespace {

QString qs(const IString& text) { return QString::fromUtf8(text.asUTF8()); }
IString toOm(const QString& text) { return IString(text.toUtf8().constData(), omString::kUTF8Encoding); }
QString idName(const omUUID& id) { return QString::fromLatin1(autoSaveIdText(id).c_str()); }

// Bits of the word that GetLayerFlags() returns. The first marks a layer whose text object is
// saved too, the second a layer that is kept out of the save.
constexpr uint32_t kTextFlag = 0x4;
constexpr uint32_t kTemporaryFlag = 0x200;

uint32_t packColor(const PaintColor& c) {
    auto byte = [](float v) { return uint32_t(std::clamp(int(v * 255.0f + 0.5f), 0, 255)); };
    return byte(c.red) | (byte(c.green) << 8) | (byte(c.blue) << 16) | (byte(c.alpha) << 24);
}

// Reverses packColor(). The factor is a rounded 1/255, so 255 comes out as about 1.0000001 and is
// snapped to exactly 1. A byte of 128 becomes about 0.502, which packs to 128 again.
PaintColor unpackColor(uint32_t word) {
    auto value = [](uint32_t b) {
        float v = float(b & 0xff) * 0.003921569f;
        return v < 0.0001f ? 0.0f : v > 0.9999f ? 1.0f : v;
    };
    return PaintColor{value(word), value(word >> 8), value(word >> 16), value(word >> 24)};
}

// The box of an image that holds pixels: a paged image's data bounds, else the whole image.
ilTile imageBox(ilImage* image) {
    // The box may turn out empty, so callers test its sides before they copy any pixels.
    ilTile box;
    image->validate();
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(box);
    } else {
        box.nx = image->getWidth();
        box.ny = image->getHeight();
        box.nz = 1;
    }
    return box;
}

// Four-channel pixels of the box; a one-channel image comes as an opaque grey.
bool copyPixels(ilImage* image, const ilTile& box, std::vector<uint8_t>& out) {
    // Expects a box with positive sides, because the sizes are turned into unsigned counts. It
    // returns false for other channel counts, for data that is not 8-bit, and when getTile()
    // reports an error; in these cases out keeps its old content. A grey value of 70 becomes 70,
    // 70, 70, 255.
    const int32_t channels = image->size.c;
    if ((channels != 1 && channels != 4) || image->dataType != ilUChar)
        return false;
    const size_t count = size_t(box.nx) * size_t(box.ny);
    std::vector<uint8_t> raw(count * size_t(channels));
    if (image->getTile(box.x, box.y, 0, box.nx, box.ny, 1, raw.data(), box.x, box.y, 0, box.nx, box.ny, 1,
                       nullptr) != 0)
        return false;
    if (channels == 4) {
        out = std::move(raw);
        return true;
    }
    out.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = raw[i];
        out[4 * i + 3] = 255;
    }
    return true;
}

// Recursive removal that never follows a link: a link is removed, not what it names.
bool removeTree(const QString& path) {
    // An empty path would mean the current directory to QDir, so a folder lookup that came back
    // empty must not get any further than this.
    if (path.isEmpty() || path == QLatin1String("/"))
        return false;
    const QFileInfo info(path);
    // exists() looks through a link to its target, so a link to nothing needs the second test to
    // be noticed. A path with nothing at it counts as removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

// Brings every regular file of the previous save that the new one does not have into it (a hard link
// where the file system allows, else a copy); entries that are neither files nor folders are left out.
bool mergeFolder(const QString& from, const QString& into, const std::set<QString>& frames) {
    // Works on two levels. At the root, frames names the folders to enter and plain files are
    // passed over; inside a frame folder the set is empty, so files are taken and subfolders
    // skipped. With frames 0 and 12 and a previous save holding 0, 12, 15 and index, just the
    // layer files in 0 and 12 are brought over.
    bool ok = true;
    const QDir source(from);
    const QFileInfoList entries =
        source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString target = into + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            if (!frames.count(entry.fileName()))
                continue;  // a frame the document no longer has
            qCInfo(lcAutoSaveIO) << "check" << entry.fileName();
            if (!QFileInfo::exists(target) && !QDir().mkdir(target))
                return false;
            // The recursive call stands before "&& ok" so that it still runs after an earlier
            // failure. One file that could not be copied is remembered in the result without
            // stopping the rest.
            ok = mergeFolder(entry.absoluteFilePath(), target, {}) && ok;
        } else if (entry.isFile() && frames.empty() && entry.fileName() != QLatin1String("index") &&
                   !QFileInfo::exists(target)) {
            qCInfo(lcAutoSaveIO) << "copy" << entry.absoluteFilePath() << "to" << target;
            const QByteArray a = QFile::encodeName(entry.absoluteFilePath());
            const QByteArray b = QFile::encodeName(target);
            // A hard link makes both names refer to the same data on disk, so removing the old
            // save later leaves the new entry intact. It fails across file systems, for instance,
            // and then the copy is tried.
            if (::link(a.constData(), b.constData()) != 0 && !QFile::copy(entry.absoluteFilePath(), target)) {
                qCWarning(lcAutoSaveIO) << "copy failed";
                ok = false;
            }
        }
    }
    return ok;
}

// Reads the index of a frame folder back and deletes the files whose names are neither "index" nor
// the identifier of a listed layer. If the index cannot be read, the exception ends the function
// before anything is deleted. A file that cannot be deleted is logged and left where it is.
void purgeUnusedLayerFiles(const QString& frameFolder) {
    try {
        FrameInfo info;
        TpFrameInfoFileIO(info).read(toOm(frameFolder + QLatin1String("/index")));
        std::set<QString> keep{QStringLiteral("index")};
        for (const LayerStackEntry& entry : info.stackInfo.layers)
            keep.insert(idName(entry.id));
        const QFileInfoList files =
            QDir(frameFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& file : files) {
            if (keep.count(file.fileName()))
                continue;
            qCInfo(lcAutoSaveIO) << "purging unused layer file" << file.filePath();
            if (!QFile::remove(file.filePath()))
                qCWarning(lcAutoSaveIO) << "could not delete unused layer file" << file.filePath();
        }
    } catch (...) {
    }
}

// Applies the root index to the frame folders. With frame ids 0 and 7, folder 9 is removed, folder
// 7 has its layer files purged, and a folder called "notes" is left alone because its name is not
// a number. An unreadable root index means that nothing is removed.
void purgeUnusedFrames(const QString& folder) {
    try {
        DocumentInfo info;
        TpDocumentInfoFileIO(info).read(toOm(folder + QLatin1String("/index")));
        const std::set<int32_t> keep(info.frameIds.begin(), info.frameIds.end());
        const QFileInfoList dirs = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& dir : dirs) {
            bool whole = false;
            const int id = dir.fileName().toInt(&whole, 10);
            if (!whole || dir.isSymLink())
                continue;
            if (!keep.count(id)) {
                qCInfo(lcAutoSaveIO) << "purging unused frame folder" << dir.filePath();
                if (!removeTree(dir.filePath()))
                    qCWarning(lcAutoSaveIO) << "could not delete unused frame folder" << dir.filePath();
            } else {
                purgeUnusedLayerFiles(dir.filePath());
            }
        }
    } catch (...) {
    }
}

// Compares position by position, so a changed layer order counts as a difference just like a new
// name or another parent group. Opacity, blend mode and pixels belong to the layer files and play
// no part here.
bool sameEntries(const LayerStackInfo& a, const LayerStackInfo& b) {
    if (a.layers.size() != b.layers.size())
        return false;
    for (size_t k = 0; k < a.layers.size(); ++k) {
        const LayerStackEntry& x = a.layers[k];
        const LayerStackEntry& y = b.layers[k];
        if (omUUID::compare(x.id, y.id) != 0 || omUUID::compare(x.parentId, y.parentId) != 0 || !(x.name == y.name))
            return false;
    }
    return true;
}

// What a frame index holds, compared as it is written.
bool sameDescription(const FrameInfo& a, const FrameInfo& b) {
    // The stack number is left out, so the same frame held in a different layer stack counts as
    // unchanged.
    const LayerStackInfo& s = a.stackInfo;
    const LayerStackInfo& t = b.stackInfo;
    return a.frameNumber == b.frameNumber && s.x == t.x && s.y == t.y && s.nx == t.nx && s.ny == t.ny &&
           s.ox == t.ox && s.oy == t.oy && omUUID::compare(s.activeLayer, t.activeLayer) == 0 &&
           s.backgroundColor == t.backgroundColor && s.backgroundShown == t.backgroundShown && sameEntries(s, t);
}

// The place where swapFolders() parks the old save when folders cannot be exchanged.
// completedFolder() and finalize() look here too, in case a run ended between the two renames. The
// result is empty when there is no shared data folder.
QString previousFolderPath() {
    const QString shared = TpAutoSaveRestoreManager::sharedDataFolderPath();
    return shared.isEmpty() ? QString() : shared + QLatin1String("/Autosave_old");
}

// Puts the new save in the place of the old one so that one complete save exists at every moment.
bool swapFolders(const QString& fresh, const QString& current) {
    const QByteArray a = QFile::encodeName(fresh);
    const QByteArray b = QFile::encodeName(current);
    struct stat info {};
    // lstat() does not follow links, so a link under the final name also counts as something in
    // the way. With nothing there, a single rename puts the save in place.
    if (::lstat(b.constData(), &info) != 0) {
        TpAutoSaveIO::faultPoint("swap");
        return ::rename(a.constData(), b.constData()) == 0;
    }
    // The exchange is one step for the file system: the final name refers to the old save before
    // it and to the new one after it, with no moment in between when it is free.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0) {
        TpAutoSaveIO::faultPoint("swap");
        // The old save now has the temporary name; the next save empties it.
        removeTree(fresh);
        return true;
    }
    // A file system without the exchange: the old save steps aside under a third name first.
    const QString old = previousFolderPath();
    if (old.isEmpty())
        return false;
    // A folder cannot be renamed onto one that still has content, so a leftover from an earlier
    // fallback has to go first.
    removeTree(old);
    const QByteArray c = QFile::encodeName(old);
    if (::rename(b.constData(), c.constData()) != 0)
        return false;
    // Between the two renames no folder has the final name. If the program ends here,
    // completedFolder() finds the old save under its parking name.
    TpAutoSaveIO::faultPoint("swap");
    // If the new folder cannot take the final name, the old save is moved back to it and the
    // failure is reported. The parked copy is removed below just when the new save is in place.
    if (::rename(a.constData(), b.constData()) != 0) {
        ::rename(c.constData(), b.constData());
        return false;
    }
    removeTree(old);
    return true;
}

}  // namespace

// ---- life ------------------------------------------------------------------------------------------------

TpAutoSaveIO::TpAutoSaveIO(TpStillDocument* document)
    : TpAutoSaveIO(document != nullptr ? document->layerStackIndex() : -1,
                   document != nullptr ? document->path() : IString()) {
    // A null document reaches this point with layer stack -1 and an empty name, and write() then
    // finds nothing to write. The other constructor has set type 0; a flipbook changes it to 1.
    // Canvas size and frame rate are taken here, while the frame count is read at each write().
    // m_frames points into the document, which therefore has to outlive its use here.
    m_document = document;
    m_flipbook = dynamic_cast<TpFlipbookDocument*>(document);
    if (m_flipbook != nullptr) {
        m_info.type = 1;
        m_frames = &m_flipbook->frameList();
        m_info.hasAnimation = true;
        m_frames->GetCanvasSize(m_info.animation.width, m_info.animation.height);
        m_info.animation.framesPerSecond = m_frames->GetFrameRate();
    }
}

TpAutoSaveIO::TpAutoSaveIO(int32_t layerStack, const IString& name) : m_layerStack(layerStack) {
    m_info.type = 0;
    m_info.name = name;
    // With the variable set, whatever its value, a save goes straight into the final folder
    // instead of building a temporary one and swapping it in.
    m_useTemp = !qEnvironmentVariableIsSet("QSP_AUTOSAVE_NO_TEMP");
}

TpAutoSaveIO::~TpAutoSaveIO() {
    // Waits for a finish() that is still inside its locked section. The lock does not wait for a
    // whole save, and the pool job uses this object, so waitForFinished() has to come before
    // destruction while a save runs.
    std::lock_guard<std::mutex> lock(m_stateMutex);
}

namespace {
// Shared by all objects of the class. write() raises it once it is clear that something has to be
// written, so calls that find nothing to do are not counted.
std::atomic<int> g_saveNumber{0};
}

void TpAutoSaveIO::faultPoint(const char* point) {
    // "point" or "point:n", n the save of the run (the first by default).
    static const QByteArray wanted = qgetenv("QSP_AUTOSAVE_KILL_AT");
    if (wanted.isEmpty())
        return;
    // "merge:2" is split into the name "merge" and save number 2, while plain "merge" means save
    // 1. The variable is read once per run. SIGKILL cannot be caught, so no destructor or exit
    // handler tidies up and the folders stay as they are at that point.
    const int colon = wanted.indexOf(':');
    const QByteArray name = colon < 0 ? wanted : wanted.left(colon);
    const int number = colon < 0 ? 1 : wanted.mid(colon + 1).toInt();
    if (name == point && g_saveNumber.load() == number)
        ::kill(::getpid(), SIGKILL);
}

// ---- the main thread's half ----------------------------------------------------------------------------

bool TpAutoSaveIO::save(bool forced) {
    // True means that nothing needed saving or that the job has started; it does not yet mean that
    // the files are on disk. In the first two cases finish() is called right here, in the started
    // case by the pool thread when it is done. A forced save collects the layers even if they are
    // not marked as changed.
    m_forced = forced;
    switch (write()) {
    case NothingToWrite:
        finish(true);
        return true;
    case DocumentInfoError:
        finish(false);
        return false;
    case WriteStarted:
        break;
    }
    return true;
}

TpAutoSaveIO::WriteResult TpAutoSaveIO::write() {
    qCInfo(lcAutoSaveIO) << "save";
    omPaintManagerAccess* access = paintManagerAccess();
    AnimFrame* background = m_frames != nullptr ? m_frames->BackgroundFrame() : nullptr;
    // Without a paint manager, a valid stack number or, for a flipbook, a background frame there
    // is nothing to read from. save() treats this as success.
    if (access == nullptr || m_layerStack < 0 || (m_frames != nullptr && background == nullptr)) {
        qCInfo(lcAutoSaveIO) << "no dirtied, no save required";
        return NothingToWrite;
    }
    // The last completed save: what an unchanged layer's file is carried over from.
    m_previousFolder = completedFolder();
    // Without an index the folder is no usable base. Clearing the path makes collectDirtyLayers()
    // take the unmarked layers as well and describedDifferently() answer true, so the new save
    // becomes a full one.
    if (!QFileInfo(m_previousFolder + QLatin1String("/index")).isFile())
        m_previousFolder.clear();
    qCInfo(lcAutoSaveIO) << "collect frame indices";
    if (m_frames == nullptr) {
        // A still image has the single frame 0; restore() reads its folder "0" by that fixed name.
        m_info.frameIds = {0};
    } else {
        // The background frame holds the document's own stack; the keyframes follow in list order.
        m_info.frameIds = {background->GetSerial()};
        // With background serial 3 and keyframes 5 and 9 the list becomes 3, 5, 9.
        // restoreFlipbook() relies on the background being the first entry.
        for (int32_t i = 0; i < m_frames->FrameCount(); ++i)
            m_info.frameIds.push_back(m_frames->FrameAt(i)->GetSerial());
        m_info.animation.frameCount = int32_t(m_frames->GetAnimationLength());
    }
    qCInfo(lcAutoSaveIO) << "collect dirtied frames";
    bool complete = true;
    if (m_frames == nullptr) {
        complete = collectFrameData(m_layerStack, 0, 0) == 0;
    } else {
        // The background is stored with frame number 0. Keyframes need numbers from 1 upwards, or
        // restoreFlipbook() leaves them out.
        complete = collectFrameData(background->GetLayerStackIndex(), background->GetSerial(), 0) == 0;
        for (int32_t i = 0; complete && i < m_frames->FrameCount(); ++i) {
            const AnimFrame* frame = m_frames->FrameAt(i);
            complete = collectFrameData(frame->GetLayerStackIndex(), frame->GetSerial(),
                                        int32_t(frame->GetFrameNumber())) == 0;
        }
    }
    if (!complete) {
        qCWarning(lcAutoSaveIO) << "error writing document info";
        return DocumentInfoError;
    }
    qCInfo(lcAutoSaveIO) << "dirtied data" << m_dirty.size();
    size_t count = 0;
    for (const auto& [id, frame] : m_dirty)
        count += frame.layers.size();
    qCInfo(lcAutoSaveIO) << "dirtied layers" << count;
    // Collected layers are not the sole reason to save. Deleting a layer, for example, may leave
    // no layer marked as changed, yet the list in the frame index gets shorter, and
    // describedDifferently() notices that.
    if (count == 0 && !describedDifferently()) {
        qCInfo(lcAutoSaveIO) << "no dirtied, no save required";
        return NothingToWrite;
    }
    ++g_saveNumber;
    // The folder of this save, fixed here: a save that cannot make it writes nothing at the root.
    m_autoSaveFolder = TpAutoSaveRestoreManager::autoSaveFolderPath(!m_useTemp);
    if (m_useTemp) {
        const QString shared = TpAutoSaveRestoreManager::sharedDataFolderPath();
        // Whatever an interrupted save left in the temporary folder is not taken for this save's files.
        if (!shared.isEmpty())
            removeTree(shared + QLatin1String("/Autosave_temp"));
        m_folder = TpAutoSaveRestoreManager::tempFolderPath();
    } else {
        m_folder = m_autoSaveFolder;
    }
    // The root index is written before the job starts, on this thread. When a folder is
    // unavailable or the index fails, the layers keep their change marks, so the next save will
    // collect them again.
    if (m_folder.isEmpty() || m_autoSaveFolder.isEmpty() || !writeDocumentInfo()) {
        qCWarning(lcAutoSaveIO) << "error writing document info";
        return DocumentInfoError;
    }
    PaintManager& pm = PaintManager::Instance();
    // The marks are cleared after the copies are taken and before the job starts. A mark that is
    // set while the job is writing therefore survives for the next save.
    for (const auto& [id, frame] : m_dirty) {
        for (const om::RefPtr<LayerData>& layer : frame.layers) {
            qCInfo(lcAutoSaveIO) << "dirtied layer" << qs(layer->name);
            pm.SetLayerAutoSaveDirty(false, PaintManagerAccessImpl::toLayerHandle(layer->handle), frame.info->layerStack);
        }
    }
    faultPoint("snapshot");
    // The job gets the collected data by move and becomes its owner, so the pixel copies are not
    // duplicated and m_dirty is empty for the next collection. The lambda is mutable because it
    // passes the data on by move as well.
    DirtyData frames = std::move(m_dirty);
    m_dirty.clear();
    m_writing = true;
    (void)QtConcurrent::run(QThreadPool::globalInstance(), [this, frames = std::move(frames)]() mutable {
        writeFrames(std::move(frames));
    });
    return WriteStarted;
}

// Stores an entry for the frame even when no layer has changed, so writeFrames() writes an index
// for each frame; mergeFolder() depends on that, as it never carries an old index over. Returns 0
// when all went well and 1 when the pixels of a layer could not be taken. m_previousFrameFolder
// must be set before collectDirtyLayers() runs, which looks for the old layer files there.
int32_t TpAutoSaveIO::collectFrameData(int32_t layerStack, int32_t frameId, int32_t frameNumber) {
    qCInfo(lcAutoSaveIO) << "collect frame data" << "frame id:" << frameId << "frame index:" << frameNumber;
    FrameData data;
    m_previousFrameFolder = m_previousFolder.isEmpty() ? QString()
                                                       : m_previousFolder + QLatin1Char('/') + QString::asprintf("%d", frameId);
    data.info = om::RefPtr<FrameInfo>(new FrameInfo);
    data.info->layerStack = layerStack;
    data.info->frameNumber = frameNumber;
    // This has to come first: it gives an identifier to layers that have none, and
    // collectDirtyLayers() copies the identifier that becomes the file name.
    collectLayerStackInfo(*data.info);
    const bool complete = collectDirtyLayers(layerStack, data.layers);
    m_dirty[frameId] = std::move(data);
    return complete ? 0 : 1;
}

// Compares the collected descriptions with the indexes of the previous save. No previous save or
// an unreadable index counts as different, so in doubt the save is written. The document level
// compares type and frame list, and then each frame is checked with sameDescription().
bool TpAutoSaveIO::describedDifferently() const {
    if (m_previousFolder.isEmpty())
        return true;
    DocumentInfo previous;
    try {
        TpDocumentInfoFileIO(previous).read(toOm(m_previousFolder + QLatin1String("/index")));
    } catch (const omUtil::Error&) {
        return true;
    }
    if (previous.type != m_info.type || previous.frameIds != m_info.frameIds)
        return true;
    for (const auto& [id, frame] : m_dirty) {
        FrameInfo stored;
        const QString index = m_previousFolder + QLatin1Char('/') + QString::asprintf("%d", id) + QLatin1String("/index");
        try {
            TpFrameInfoFileIO(stored).read(toOm(index));
        } catch (const omUtil::Error&) {
            return true;
        }
        if (!sameDescription(stored, *frame.info))
            return true;
    }
    return false;
}

void TpAutoSaveIO::collectLayerStackInfo(FrameInfo& info) {
    qCInfo(lcAutoSaveIO) << "collect layer stack info";
    omPaintManagerAccess& access = *paintManagerAccess();
    PaintManager& pm = PaintManager::Instance();
    const int32_t stack = info.layerStack;
    LayerStackInfo& s = info.stackInfo;
    omLayerList entries;
    access.iterateLayers(stack, entries);
    const int32_t current = access.GetCurrentLayerIndex(stack);
    for (const omLayerEntry& entry : entries) {
        // Temporary layers are not listed, and collectDirtyLayers() skips them too, so the index
        // names no layer that is deliberately not written.
        if (entry.handle == 0 || (uint32_t(access.GetLayerFlags(stack, entry.handle)) & kTemporaryFlag) != 0)
            continue;
        omUUID id = access.GetLayerUuid(stack, entry.handle);
        if (!id.isSet()) {
            // File names come from the identifier: a layer without one gets one now.
            id.generate();
            access.SetLayerUuid(stack, entry.handle, id);
        }
        LayerStackEntry e;
        e.id = id;
        if (const Handle parent = access.GetLayerParentGroup(stack, entry.handle))
            e.parentId = access.GetLayerUuid(stack, parent);
        e.name = access.GetLayerName(stack, entry.handle);
        // If the current layer is a temporary one, activeLayer stays unset, and loadLayerStack()
        // then chooses no current layer.
        if (access.GetLayerIndex(stack, entry.handle) == current)
            s.activeLayer = id;
        s.layers.push_back(std::move(e));
    }
    pm.GetCanvasRect(s.x, s.y, s.nx, s.ny, stack);
    access.GetCanvasOrigin(stack, s.ox, s.oy);
    // Packing to whole bytes makes the later comparison with the stored index exact, with no
    // tolerance for floating-point values.
    s.backgroundColor = packColor(access.GetBackgroundColor(stack));
    s.backgroundShown = access.IsBackgroundVisible(stack);
}

bool TpAutoSaveIO::collectDirtyLayers(int32_t stack, std::vector<om::RefPtr<LayerData>>& out) {
    omPaintManagerAccess& access = *paintManagerAccess();
    PaintManager& pm = PaintManager::Instance();
    omLayerList entries;
    access.iterateLayers(stack, entries);
    // A changed layer inside a group takes the whole group along, and a changed group all its members.
    std::set<Handle> chosen;
    // Adds the members of a group and goes down into nested groups, but does not add the group it
    // started from. If group G holds A, B and an inner group H with C, a change in A chooses A, B,
    // H and C. A change in C starts from H, its direct parent, and so does not bring in A or B.
    std::function<void(Handle)> addMembers = [&](Handle group) {
        const int32_t count = access.GetGroupChildCount(stack, group);
        for (int32_t i = 0; i < count; ++i) {
            const Handle child = access.GetGroupChildHandle(stack, group, i);
            if (child == 0)
                continue;
            chosen.insert(child);
            if (access.IsLayerGroup(stack, child))
                addMembers(child);
        }
    };
    for (const omLayerEntry& entry : entries) {
        if (entry.handle == 0)
            continue;
        const uint32_t flags = uint32_t(access.GetLayerFlags(stack, entry.handle));
        if ((flags & kTemporaryFlag) != 0) {
            qCInfo(lcAutoSaveIO) << "skipping temporary layer" << qs(access.GetLayerName(stack, entry.handle));
            continue;
        }
        // A layer may be skipped only if it is unmarked and its file exists in the previous save,
        // because mergeFolder() has to bring that file over. Without the file check the new index
        // could name a layer that has no file.
        if (!m_forced && !pm.IsLayerAutoSaveDirty(PaintManagerAccessImpl::toLayerHandle(entry.handle), stack) &&
            !m_previousFrameFolder.isEmpty() &&
            QFileInfo(m_previousFrameFolder + QLatin1Char('/') + idName(access.GetLayerUuid(stack, entry.handle))).isFile())
            continue;
        qCInfo(lcAutoSaveIO) << "layer" << qs(access.GetLayerName(stack, entry.handle)) << "is dirty";
        chosen.insert(entry.handle);
        if (const Handle group = access.GetLayerParentGroup(stack, entry.handle))
            addMembers(group);
        if (access.IsLayerGroup(stack, entry.handle))
            addMembers(entry.handle);
    }
    qCInfo(lcAutoSaveIO) << "collect layer data";
    // The second pass goes through the stack again instead of through the set, so layers are
    // written in stack order, and a layer chosen by several routes is taken once.
    for (const omLayerEntry& entry : entries) {
        if (entry.handle == 0 || !chosen.count(entry.handle))
            continue;
        const Handle h = entry.handle;
        const uint32_t flags = uint32_t(access.GetLayerFlags(stack, h));
        // Checked again because addMembers() adds group members without looking at their flags.
        if ((flags & kTemporaryFlag) != 0)
            continue;
        om::RefPtr<LayerData> d(new LayerData);
        d->handle = h;
        d->id = access.GetLayerUuid(stack, h);
        d->name = access.GetLayerName(stack, h);
        d->flags = flags;
        d->colorLabel = access.GetLayerColorLabel(stack, h);
        d->opacity = access.GetLayerOpacity(stack, h);
        d->blendMode = access.GetLayerBlendMode(stack, h);
        d->locked = access.IsLayerLocked(stack, h);
        d->visible = access.IsLayerVisible(stack, h);
        d->preserveTransparency = access.GetLayerPreserveTransparency(stack, h) ? 1 : 0;
        d->isGroup = access.IsLayerGroup(stack, h);
        d->isClippingMask = access.IsLayerClippingMask(stack, h);
        if (!d->isGroup) {
            int32_t x = 0, y = 0;
            om::RefPtr<ilSmartImage> image = access.GetLayerImage(stack, h, x, y);
            if (image) {
                d->positionX = x, d->positionY = y;
                d->isMask = access.IsLayerMask(stack, h);
                const ilTile box = imageBox(image.get());
                uint8_t fill[4] = {0, 0, 0, 0};
                // A one-channel fill is widened in the same way as the pixels in copyPixels(): 200
                // becomes 200, 200, 200, 255. On loading, a mask takes its first byte back.
                if (image->fill.count == 1) {
                    fill[0] = fill[1] = fill[2] = image->fill.data[0];
                    fill[3] = 255;
                } else {
                    std::memcpy(fill, image->fill.data, 4);
                }
                std::memcpy(&d->fillValue, fill, 4);
                // A layer without image data is stored with its fill value and no pixels;
                // loadLayerStack() then creates an image that has nothing but the fill.
                if (box.nx > 0 && box.ny > 0 && box.nz > 0) {
                    // Failure here ends the whole save before anything is written. Otherwise the
                    // layer would be stored without its picture and its change mark would be
                    // cleared.
                    if (!copyPixels(image.get(), box, d->pixels)) {
                        qCWarning(lcAutoSaveIO) << "could not take the pixels of" << qs(d->name);
                        return false;
                    }
                    d->boundsX = box.x, d->boundsY = box.y, d->boundsNx = box.nx, d->boundsNy = box.ny;
                }
            }
            // A label picture that cannot be copied is left out and the save goes on, unlike the
            // layer's own pixels. Its size is kept but not its origin, as loading places it at 0,
            // 0.
            if (om::RefPtr<ilImage> label = access.GetLayerLabelImage(stack, h)) {
                const ilTile box = imageBox(label.get());
                if (box.nx > 0 && box.ny > 0 && box.nz > 0 &&
                    copyPixels(label.get(), ilTile{box.x, box.y, 0, box.nx, box.ny, 1}, d->labelPixels)) {
                    d->hasLabelImage = true;
                    d->labelWidth = box.nx, d->labelHeight = box.ny;
                }
            }
            if ((flags & kTextFlag) != 0)
                d->hasText = access.GetLayerTextObj(stack, h, d->text);
        }
        qCInfo(lcAutoSaveIO) << "layer" << qs(d->name) << "handle:" << qulonglong(h)
                             << "uuid:" << idName(d->id) << "flags:"
                             << QString::asprintf("%08x", d->flags) << "is group:" << d->isGroup
                             << "is clipping mask:" << d->isClippingMask;
        out.push_back(std::move(d));
    }
    qCInfo(lcAutoSaveIO) << "done collecting layers, uncollected layer count" << 0;
    return true;
}

bool TpAutoSaveIO::writeDocumentInfo() {
    const QString path = m_folder + QLatin1String("/index");
    qCInfo(lcAutoSaveIO) << "write document info";
    try {
        TpDocumentInfoFileIO(m_info).write(toOm(path));
    } catch (const omUtil::Error& error) {
        qCWarning(lcAutoSaveIO) << "could not write document info to" << path << error.message();
        return false;
    }
    return true;
}

// ---- the pool thread's half ----------------------------------------------------------------------------

void TpAutoSaveIO::writeFrames(DirtyData frames) {
    // Runs on the pool thread and works from the collected copies. After the first error no
    // further file is written and finalize() is not called, so in temporary-folder mode the last
    // completed save stays as it was.
    bool ok = true;
    try {
        for (auto& [id, frame] : frames) {
            const QString sub = QString::asprintf("%d", id);
            const QString folder =
                m_useTemp ? TpAutoSaveRestoreManager::tempSubFolderPath(sub) : TpAutoSaveRestoreManager::autoSaveSubFolderPath(sub);
            if (folder.isEmpty()) {
                ok = false;
                break;
            }
            const QString index = folder + QLatin1String("/index");
            qCInfo(lcAutoSaveIO) << "write frame info to" << index;
            try {
                TpFrameInfoFileIO(*frame.info).write(toOm(index));
            } catch (const omUtil::Error& error) {
                qCWarning(lcAutoSaveIO) << "could not write frame info to" << index << error.message();
                ok = false;
                break;
            }
            for (const om::RefPtr<LayerData>& layer : frame.layers) {
                const QString path = folder + QLatin1Char('/') + idName(layer->id);
                qCInfo(lcAutoSaveIO) << "write layer to disk" << "id:" << idName(layer->id)
                                     << "name:" << qs(layer->name) << "sub folder:" << sub << "path:" << path;
                try {
                    TpLayerDataFileIO(*layer).write(toOm(path));
                } catch (const omUtil::Error& error) {
                    qCWarning(lcAutoSaveIO) << "could not write layer data to" << path << error.message();
                    ok = false;
                    break;
                }
                faultPoint("layer");
            }
            // The break after a failed layer leaves just the inner loop; this one leaves the frame
            // loop too.
            if (!ok)
                break;
        }
        // Lets go of the pixel copies before the merge, which does not need them and may take a
        // while.
        frames.clear();
        ok = ok && finalize();
    } catch (...) {
        ok = false;
    }
    // Reached on each path, also after an exception, because a thread in waitForFinished() would
    // otherwise wait for ever. It has to stay last: once the result is known, the owner may
    // destroy this object.
    finish(ok);
}

bool TpAutoSaveIO::finalize() {
    qCInfo(lcAutoSaveIO) << "finalize autosave";
    // In direct mode the new files already lie beside the unchanged ones in the final folder, so
    // there is nothing to merge or swap.
    if (!m_useTemp) {
        purgeUnusedFrames(m_autoSaveFolder);
        return true;
    }
    // The ids are turned into the same decimal folder names that writeFrames() used, since
    // mergeFolder() compares names.
    std::set<QString> frames;
    for (int32_t id : m_info.frameIds)
        frames.insert(QString::asprintf("%d", id));
    // The previous save: "Autosave", or the one an interrupted fallback swap left aside.
    QString previous = m_autoSaveFolder;
    if (!QFileInfo(previous).isDir())
        previous = previousFolderPath();
    if (!previous.isEmpty() && QFileInfo(previous).isDir() && !QFileInfo(previous).isSymLink()) {
        // An incomplete merge ends here, before the swap, and the old save keeps its place.
        if (!mergeFolder(previous, m_folder, frames))
            return false;
    }
    faultPoint("merge");
    // The purge follows the merge because the merge brings over old layer files without asking
    // whether the layer still exists. The file of a deleted layer arrives that way and is dropped
    // here, as the new index does not list it. Doing it before the swap means that the final name
    // never refers to an unpurged folder.
    purgeUnusedFrames(m_folder);
    faultPoint("purge");
    qCInfo(lcAutoSaveIO) << "remove old auto save folder" << m_autoSaveFolder;
    if (!swapFolders(m_folder, m_autoSaveFolder)) {
        qCWarning(lcAutoSaveIO) << "renaming the updated auto save folder" << m_folder << "to" << m_autoSaveFolder
                                << "failed";
        return false;
    }
    qCInfo(lcAutoSaveIO) << "renamed the updated auto save folder" << m_folder << "to" << m_autoSaveFolder;
    return true;
}

void TpAutoSaveIO::finish(bool succeeded) {
    // The flags change under the lock, so a waiting thread cannot miss the wake-up between its
    // test and its sleep. done() is emitted while the lock is still held: a directly connected
    // slot must not call waitForFinished() or destroy this object, as both need the same mutex.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_succeeded = succeeded;
    m_writing = false;
    m_finished = true;
    m_condition.notify_all();
    emit done();
}

void TpAutoSaveIO::waitForFinished() {
    std::unique_lock<std::mutex> lock(m_stateMutex);
    // The condition makes the call return at once if the save has already ended, and ignores
    // wake-ups that come without a result.
    m_condition.wait(lock, [this] { return m_finished; });
}

// ---- restore -------------------------------------------------------------------------------------------

QString TpAutoSaveIO::completedFolder() {
    // A folder counts as a completed save when it has a root index. The usual folder comes first,
    // then the one parked by an interrupted fallback swap. If neither qualifies, the usual path is
    // returned anyway, so callers must still expect that its index cannot be read.
    const QString folder = TpAutoSaveRestoreManager::autoSaveFolderPath(false);
    if (QFileInfo(folder + QLatin1String("/index")).isFile())
        return folder;
    const QString previous = previousFolderPath();
    if (!previous.isEmpty() && QFileInfo(previous + QLatin1String("/index")).isFile())
        return previous;
    return folder;
}

// Reports which document a restore would bring back without loading any layers. The name and type
// are set only on success. The environment variable switches off this query, whatever its value;
// restore() does not look at it.
bool TpAutoSaveIO::readRestoreInfo(IString& name, int32_t& type) {
    if (qEnvironmentVariableIsSet("QSP_AUTORESTORE_OFF"))
        return false;
    DocumentInfo info;
    if (!readDocumentInfo(info))
        return false;
    name = info.name;
    type = info.type;
    return true;
}

bool TpAutoSaveIO::readDocumentInfo(DocumentInfo& info) {
    const QString path = completedFolder() + QLatin1String("/index");
    try {
        TpDocumentInfoFileIO(info).read(toOm(path));
    } catch (const omUtil::Error&) {
        qCWarning(lcAutoSaveIO) << "loading document info file " << path << " failed";
        return false;
    }
    // A readable index is not enough: the type must be one that restore() handles, and there must
    // be a frame, because restoreFlipbook() takes the first entry without a further test.
    if ((info.type != 0 && info.type != 1) || info.frameIds.empty()) {
        qCWarning(lcAutoSaveIO) << "loading document info file " << path << " failed";
        return false;
    }
    qCInfo(lcAutoSaveIO) << "using auto-restore file" << path;
    return true;
}

// A result of all zeros means that nothing was restored. Otherwise the first two numbers are the
// saved canvas size, so an 800 by 600 still image gives 800, 600, 1, 4. The document must already
// be of the saved type, as no conversion takes place.
TpAutoSaveIO::CanvasSize TpAutoSaveIO::restore() {
    const CanvasSize none{0, 0, 0, 0};
    DocumentInfo info;
    if (!readDocumentInfo(info))
        return none;
    if (info.type != m_info.type) {
        qCWarning(lcAutoSaveIO) << "the auto-save holds a" << (info.type == 1 ? "flipbook" : "still image")
                                << "and cannot be restored into a" << (m_info.type == 1 ? "flipbook" : "still image");
        return none;
    }
    if (m_document != nullptr)
        m_document->setRestoredPath(info.name);
    if (info.type == 1)
        return restoreFlipbook(info, completedFolder());
    const QString folder = completedFolder() + QLatin1String("/0");
    FrameInfo frame;
    if (loadFrameInfo(folder, frame).code() != 0)
        return none;
    const omUtil::Error error = loadLayerStack(folder, frame, m_layerStack);
    if (error.code() != 0) {
        qCWarning(lcAutoSaveIO) << "restoring the layers failed:" << error.message();
        return none;
    }
    return {frame.stackInfo.nx, frame.stackInfo.ny, 1, 4};
}

// False means that the frame index could not be read or that not one layer could be loaded. A
// frame that lost some of its layers still counts as loaded.
bool TpAutoSaveIO::loadFrame(const QString& folder, int32_t frameId, int32_t layerStack, FrameInfo& info) {
    const QString sub = folder + QLatin1Char('/') + QString::asprintf("%d", frameId);
    qCInfo(lcAutoSaveIO) << "load frame from" << sub;
    if (loadFrameInfo(sub, info).code() != 0)
        return false;
    const omUtil::Error error = loadLayerStack(sub, info, layerStack);
    if (error.code() != 0) {
        qCWarning(lcAutoSaveIO) << "left out frame" << frameId << ":" << error.message();
        return false;
    }
    return true;
}

TpAutoSaveIO::CanvasSize TpAutoSaveIO::restoreFlipbook(const DocumentInfo& info, const QString& folder) {
    const CanvasSize none{0, 0, 0, 0};
    const AnimationInfo& a = info.animation;
    const int32_t frameLimit = std::max(maxAnimationFrames, 1);
    // The values come from a file, so they are checked before setupFlipbook() acts on them. The
    // area is worked out in 64 bits because, for example, 50,000 by 50,000 is 2,500,000,000, more
    // than a 32-bit signed number can hold.
    if (m_flipbook == nullptr || m_frames == nullptr || !info.hasAnimation || a.width < 1 || a.height < 1 ||
        a.width > autosavelimits::kMaxSide || a.height > autosavelimits::kMaxSide ||
        int64_t(a.width) * a.height > autosavelimits::kMaxArea || a.framesPerSecond < 1 || a.frameCount < 1 ||
        a.frameCount > frameLimit || info.frameIds.empty()) {
        qCWarning(lcAutoSaveIO) << "the flipbook's description in the auto-save cannot be used";
        return none;
    }
    PaintManager& pm = PaintManager::Instance();
    // Keeps the rebuilding out of the undo history. The earlier state is remembered and put back
    // on each way out below, so a caller that had already suspended undo finds it still suspended.
    const bool undoWasSuspended = pm.SetUndoSuspended(true);
    m_flipbook->setupFlipbook(a.width, a.height, a.framesPerSecond, a.frameCount);
    if (!m_frames->AttachBackgroundStack(m_layerStack, nullptr)) {
        pm.SetUndoSuspended(undoWasSuspended);
        return none;
    }
    bool restored = false;
    FrameInfo background;
    if (loadFrame(folder, info.frameIds.front(), m_layerStack, background)) {
        restored = true;
        // The frame list keeps the paper's colour for the whole flipbook.
        m_frames->SetBackgroundColor(unpackColor(background.stackInfo.backgroundColor),
                                     background.stackInfo.backgroundShown, false);
    } else {
        qCWarning(lcAutoSaveIO) << "the background frame could not be restored";
        // If the background frame failed and left the stack empty, a new layer is added so that
        // the flipbook still has one to stand on.
        if (pm.GetLayerCount(m_layerStack, true) == 0)
            pm.AddLayer(nullptr, nullptr, false, 0, false, m_layerStack, 0, 0, false, false, -2, false, -1, true);
    }
    // Starts at 1 because entry 0 is the background frame handled above. One bad keyframe is left
    // out and the others still load; failing to get a new stack ends the loop.
    for (size_t k = 1; k < info.frameIds.size(); ++k) {
        const int32_t id = info.frameIds[k];
        const int32_t stack = m_frames->CreateFrameLayerStack(m_layerStack);
        if (stack < 0) {
            qCWarning(lcAutoSaveIO) << "no layer stack could be made for frame" << id;
            break;
        }
        FrameInfo frame;
        const bool loaded = loadFrame(folder, id, stack, frame);
        // With a frame count of 24, numbers 1 to 24 are accepted and 0 or 25 are not. The stack
        // was made before the frame was read, so it has to be deleted here when no frame takes it
        // over.
        if (!loaded || frame.frameNumber < 1 || uint32_t(frame.frameNumber) > uint32_t(a.frameCount) ||
            !m_frames->AddFrame(uint32_t(frame.frameNumber), stack, nullptr, false, true)) {
            qCWarning(lcAutoSaveIO) << "left out frame" << id;
            pm.DeleteLayerStack(stack);
            continue;
        }
        restored = true;
    }
    m_frames->SetCurrentFrameNumber(1);
    pm.SetCurrentLayerStack(m_layerStack);
    pm.SetUndoSuspended(undoWasSuspended);
    // One restored frame, background or keyframe, is enough for success.
    if (!restored)
        return none;
    return {a.width, a.height, 1, 4};
}

omUtil::Error TpAutoSaveIO::loadFrameInfo(const QString& frameFolder, FrameInfo& info) {
    const QString path = frameFolder + QLatin1String("/index");
    try {
        TpFrameInfoFileIO(info).read(toOm(path));
    } catch (const omUtil::Error& error) {
        qCWarning(lcAutoSaveIO) << "loading frame info file" << path << "failed";
        // Callers recognise failure by a code other than 0, so an exception that carries code 0 is
        // replaced by an error with code 1.
        return error.code() != 0 ? error : omUtil::Error(1, "Failed reading (%s).", path.toUtf8().constData());
    }
    return omUtil::Error();
}

omUtil::Error TpAutoSaveIO::loadLayerStack(const QString& frameFolder, FrameInfo& info, int32_t stack) {
    qCInfo(lcAutoSaveIO) << "load layer stack from" << frameFolder;
    omPaintManagerAccess* access = paintManagerAccess();
    if (access == nullptr || stack < 0)
        return omUtil::Error(4, "Failed loading autosaved content.");
    // All layer files are read into memory before the stack is touched. If none can be read, the
    // function returns with the existing layers still in place. The three lists grow together, so
    // one index refers to the same layer in each of them.
    std::vector<omUUID> ids, parentIds;
    std::vector<om::RefPtr<LayerData>> layers;
    int32_t active = 0;
    for (const LayerStackEntry& entry : info.stackInfo.layers) {
        const QString path = frameFolder + QLatin1Char('/') + idName(entry.id);
        om::RefPtr<LayerData> data(new LayerData);
        try {
            TpLayerDataFileIO(*data).read(toOm(path));
        } catch (const omUtil::Error& error) {
            qCWarning(lcAutoSaveIO) << "left out layer" << qs(entry.name) << "from" << path << error.message();
            // Left out of all three lists, and the remaining layers are still loaded.
            continue;
        }
        qCInfo(lcAutoSaveIO) << "loaded layer" << "from" << path << "ID:" << idName(entry.id)
                             << "name LI:" << qs(entry.name) << "name LD:" << qs(data->name)
                             << "parent ID:" << idName(entry.parentId);
        // The identifier in the index decides, because it is also the one the file was found by.
        data->id = entry.id;
        ids.push_back(entry.id);
        parentIds.push_back(entry.parentId);
        layers.push_back(data);
        // Holds the position among the loaded layers counted from 1, with 0 for none. If the first
        // of three layers is unreadable and the third was current, active becomes 2.
        if (omUUID::compare(entry.id, info.stackInfo.activeLayer) == 0)
            active = int32_t(layers.size());
    }
    if (layers.empty())
        return omUtil::Error(4, "Failed loading autosaved content.");

    PaintManager& pm = PaintManager::Instance();
    const bool undoWasSuspended = pm.SetUndoSuspended(true);
    access->RemoveAllLayers(stack);
    std::vector<Handle> handles;
    for (const om::RefPtr<LayerData>& d : layers) {
        Handle added = 0;
        if (d->isGroup) {
            added = access->AddLayerGroup(stack, d->name);
        } else {
            uint8_t fillBytes[4];
            std::memcpy(fillBytes, &d->fillValue, 4);
            // Masks are rebuilt with one channel and other layers with four, though the file holds
            // four bytes for both.
            const ilPixel fill(ilUChar, d->isMask ? 1 : 4, fillBytes);
            om::RefPtr<ilSmartImage> image(new ilSmartImage(fill));
            if (d->boundsNx > 0 && d->boundsNy > 0) {
                std::vector<uint8_t> grey;
                const uint8_t* bytes = d->pixels.data();
                // Undoes the widening of copyPixels(): the first of each four bytes is the grey
                // value, so 70, 70, 70, 255 becomes 70 again.
                if (d->isMask) {
                    grey.resize(d->pixels.size() / 4);
                    for (size_t i = 0; i < grey.size(); ++i)
                        grey[i] = d->pixels[4 * i];
                    bytes = grey.data();
                }
                image->setTile(d->boundsX, d->boundsY, 0, d->boundsNx, d->boundsNy, 1, bytes, d->boundsX,
                               d->boundsY, 0, d->boundsNx, d->boundsNy, 1, nullptr);
            }
            added = access->AddLayer(stack, image.get());
            if (added != 0 && (d->positionX != 0 || d->positionY != 0))
                access->SetLayerPosition(stack, added, d->positionX, d->positionY);
        }
        // A refused layer makes handles shorter than layers. The two size checks below then skip
        // the grouping and the choice of the current layer, since the positions would no longer
        // match.
        if (added == 0)
            continue;
        access->SetLayerVisible(stack, added, d->visible);
        access->SetLayerLocked(stack, added, d->locked);
        access->SetLayerPreserveTransparency(stack, added, d->preserveTransparency != 0);
        if (d->opacity < 1.0f)
            access->SetLayerOpacity(stack, added, d->opacity);
        access->SetLayerName(stack, added, d->name);
        access->SetLayerColorLabel(stack, added, d->colorLabel);
        access->SetLayerFlags(stack, added, int32_t(d->flags == 0 ? 1 : d->flags));
        access->SetLayerBlendMode(stack, added, d->blendMode);
        if (d->isClippingMask)
            access->SetLayerClippingMask(stack, added, true);
        // Keeping the old identifier lets the next save find this layer's existing file by name
        // and carry it over if the layer is unchanged.
        access->SetLayerUuid(stack, added, d->id);
        if ((d->flags & kTextFlag) != 0 && d->hasText)
            access->SetLayerTextObj(stack, added, d->text);
        if (d->hasLabelImage && d->labelWidth > 0 && d->labelHeight > 0) {
            om::RefPtr<ilKVMemoryImg> label(new ilKVMemoryImg(d->labelWidth, d->labelHeight, 1, 4, ilUChar,
                                                              ilInterleaved));
            label->setTile(0, 0, 0, d->labelWidth, d->labelHeight, 1, d->labelPixels.data(), 0, 0, 0,
                           d->labelWidth, d->labelHeight, 1, nullptr);
            access->SetLayerLabelImage(stack, added, label.get());
        }
        handles.push_back(added);
    }
    access->SetBackgroundColor(stack, unpackColor(info.stackInfo.backgroundColor), info.stackInfo.backgroundShown);
    pm.SetCanvasOrigin(info.stackInfo.ox, info.stackInfo.oy, stack);
    // Group positions: a layer goes into the first loaded group of its parent's identifier that comes after
    // it (members are listed before their group), so no file can make a layer its own ancestor.
    std::vector<int32_t> parents(handles.size(), 0);
    // Positions in parents count from 1, and 0 means no group. For layers A, B and G, where A and
    // B name G as their parent, the result is 3, 3, 0. The assignment waits until here because a
    // group comes after its members and has no handle while they are being added.
    if (handles.size() == layers.size()) {
        for (size_t k = 0; k < layers.size(); ++k) {
            if (!parentIds[k].isSet())
                continue;
            for (size_t p = k + 1; p < layers.size(); ++p) {
                if (layers[p]->isGroup && omUUID::compare(ids[p], parentIds[k]) == 0) {
                    parents[k] = int32_t(p + 1);
                    break;
                }
            }
            qCInfo(lcAutoSaveIO) << "restore layer" << k << "layer ID:" << idName(ids[k])
                                 << "name:" << qs(layers[k]->name) << "group ID:" << idName(parentIds[k])
                                 << "group index:" << parents[k];
        }
        access->AssignLayerParents(stack, handles, parents);
    }
    // Turns the position counted from 1 back into an index, then asks for the layer index, as
    // SetCurrentLayer() is given that and not a handle.
    if (active > 0 && handles.size() == layers.size())
        access->SetCurrentLayer(stack, access->GetLayerIndex(stack, handles[size_t(active - 1)]));
    access->FinishLayers(stack);
    pm.SetUndoSuspended(undoWasSuspended);
    return omUtil::Error();
}
