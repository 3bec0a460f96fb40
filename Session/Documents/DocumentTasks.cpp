/*
 * Carries out the long file work of a document: one read, one guarded save and one batch import.
 * Each run takes a progress object that carries the cancel request in and the state out, while the
 * results stay in the task for the caller to fetch afterwards. The save moves in fixed steps: look
 * at the target, write a separate file, optionally verify it, put it in the target's place, then
 * check that the target really changed.
 */
#include "Session/Documents/DocumentTasks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "FileFormats/Flipbook/AnimationFileManager.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Platform/ResourceManager.h"
#include "XML/UserPreferences.h"

using omString::IString;

namespace {

// Without a resource manager the key itself is returned, so keys are written as readable English.
IString localized(const char16_t* key) {
    const IString k(key);
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(k) : k;
}

// These kinds go to the image-file manager and are the ones that can be verified. writesStraight
// in FlipbookDocument.cpp lists the same kinds, and the two must change together.
bool isStillKind(int32_t kind) {
    return kind == 0 || kind == 1 || kind == 6;
}

struct Status {
    bool exists = false;
    bool writable = false;
    off_t size = 0;
    struct timespec modified {};
    dev_t device = 0;
    ino_t inode = 0;
};

// False when the status cannot be had; a missing file is a good answer.
bool queryStatus(const IString& path, Status& status) {
    struct stat info {};
    if (::stat(path.asUTF8(), &info) != 0) {
        // A missing file returns true with exists false; any other error, such as a folder that
        // may not be searched, returns false.
        status = Status{};
        return errno == ENOENT;
    }
    status.exists = true;
    // No write bit for anyone refuses the save for root too, as the desktop shows such a file.
    status.writable = (info.st_mode & 0222) != 0 && ::access(path.asUTF8(), W_OK) == 0;
    status.size = info.st_size;
    status.modified = info.st_mtim;
    status.device = info.st_dev;
    status.inode = info.st_ino;
    return true;
}

// Strictly later: equal times give false. Nanoseconds count only within the same second, so 6 s
// 100 ns is later than 5 s 900 ns.
bool later(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

void removeIfPresent(const IString& path) {
    if (!path.isEmpty())
        ::unlink(path.asUTF8());
}

}  // namespace

// ---- open ------------------------------------------------------------------------------------------------

void TpThreadedTaskOpenFile::run(omUtil::AsyncTaskProgress& progress) {
    // The progress object is only lent for the read. The descriptor belongs to the caller and
    // lives on, so the pointer is cleared afterwards.
    m_descriptor.progress = &progress;
    m_image = winImageFileManager()->read(m_descriptor);
    m_descriptor.progress = nullptr;
}

IString TpThreadedTaskOpenFile::title() {
    return localized(u"Opening...");
}

bool TpThreadedTaskOpenFile::wantsProgressDialog(const Info& info) {
    return isLarge(info, 6000.0);
}

// ---- save ------------------------------------------------------------------------------------------------

TpThreadedTaskSaveFile::TpThreadedTaskSaveFile(omImageFileDescriptor& descriptor, const IString& target,
                                               bool allowDialog, int32_t formatKind, bool exporting)
    : m_descriptor(descriptor), m_target(target), m_allowDialog(allowDialog), m_kind(formatKind),
      m_exporting(exporting), m_validate(omUserPreference::registerBool(u"Save Validation", false, 0)) {}

void TpThreadedTaskSaveFile::run(omUtil::AsyncTaskProgress& progress) {
    Status before;
    if (!m_target.isEmpty()) {
        // An unreadable status or a write-protected target ends the run before anything is
        // written, and saved() stays false.
        if (!queryStatus(m_target, before))
            return;
        if (before.exists && !before.writable)
            return;
    }
    m_descriptor.progress = &progress;
    m_saved = writeFile                ? writeFile(m_descriptor)
              : isStillKind(m_kind) ? winImageFileManager()->write(m_descriptor)
                                    : omAnimationFileManager::createInstance()->write(m_descriptor);
    m_descriptor.progress = nullptr;
    // Taken after the write, so that a name changed in the descriptor by the writer is followed.
    const IString written = m_descriptor.fileName;
    if (!m_saved || progress.isCancelled()) {
        // Only this save's own file: the target is never written in place.
        if (!m_target.isEmpty())
            removeIfPresent(written);
        // A cancel is not reported as a failure.
        if (!m_saved && !progress.isCancelled())
            progress.setState(omUtil::AsyncTaskProgress::kFailed);
        return;
    }
    // Past this point the target may be replaced, so a cancel is no longer offered.
    progress.setCanCancel(false);
    if (m_target.isEmpty())
        return;
    // The same file by device and inode, never by letter case: "a.TIF" beside "a.tif" is another file.
    Status writtenStatus;
    if (!queryStatus(written, writtenStatus) || !writtenStatus.exists) {
        progress.setState(omUtil::AsyncTaskProgress::kFailed);
        m_saved = false;
        return;
    }
    // When both names lead to one file there is nothing to move, and the removal at the end would
    // delete the document itself.
    if (written == m_target || (before.exists && before.device == writtenStatus.device &&
                                before.inode == writtenStatus.inode))
        return;

    if (m_validate && isStillKind(m_kind)) {
        m_verifying = true;
        // The check is a second pass with its own progress, and the write's result must not stand
        // as the result of the save while it runs.
        progress.setFraction(0);
        progress.setState(omUtil::AsyncTaskProgress::kNoResult);
        m_verified = verifyWritten ? verifyWritten() : winImageFileManager()->verify(m_descriptor);
        if (!m_verified) {
            // A file known to be bad never replaces the document; it stays for inspection.
            m_saved = false;
            progress.setState(omUtil::AsyncTaskProgress::kFailed);
            return;
        }
    }
    const bool replaced = replaceTarget ? replaceTarget() : ::rename(written.asUTF8(), m_target.asUTF8()) == 0;
    Status after;
    // The size must match the written file, and an existing target must show a new inode, as after
    // a rename, or a later time, as after a copy into it. The same inode with an unchanged time
    // means that nothing was replaced.
    const bool good = replaced && queryStatus(m_target, after) && after.exists && after.size == writtenStatus.size &&
                      (!before.exists || after.inode != before.inode || later(after.modified, before.modified));
    if (!good) {
        m_saved = false;
        progress.setState(omUtil::AsyncTaskProgress::kFailed);
        return;
    }
    removeIfPresent(written);  // gone already after a rename
    m_saved = true;
    progress.setState(omUtil::AsyncTaskProgress::kSucceeded);
}

IString TpThreadedTaskSaveFile::title() {
    if (m_verifying)
        return localized(u"Verifying...");
    return localized(m_exporting ? u"Export..." : u"Saving...");
}

bool TpThreadedTaskSaveFile::wantsProgressDialog(const Info& info) {
    return m_allowDialog && isLarge(info, 4000.0);
}

// ---- import ----------------------------------------------------------------------------------------------

int32_t TpThreadedTaskImportImages::roundHalfAway(double value) {
    // 2.5 gives 3 and -2.5 gives -3.
    return int32_t(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

void TpThreadedTaskImportImages::run(omUtil::AsyncTaskProgress& progress) {
    // m_frames is filled only at the end, so every early return leaves it empty.
    m_frames.clear();
    if (paths.empty())
        return;
    progress.setDetail(maxWidth, maxHeight, int32_t(paths.size()));
    // The bar stays short of full until the success state: with 4 paths the step is 0.245 and the
    // last report is 0.735.
    const float step = 0.98f / float(paths.size());
    std::vector<Frame> frames;
    omWinImageFileManager* files = winImageFileManager();
    for (size_t i = 0; i < paths.size(); ++i) {
        if (progress.isCancelled())
            return;
        omImageFileDescriptor flat;
        flat.fileName = paths[i];
        flat.formatTag = files->formatTag(flat.fileName);
        if (files->readFlattened(flat) && flat.image != nullptr) {
            om::RefPtr<ilImage> image(flat.image);
            const int32_t w = image->getWidth(), h = image->getHeight();
            if (w > 0 && h > 0 && (w > maxWidth || h > maxHeight) && maxWidth > 0 && maxHeight > 0) {
                // The smaller ratio makes both sides fit, and smaller images are never enlarged.
                // 1600 x 600 into 800 x 600 gives 0.5, so 800 x 300.
                const double factor = std::min(double(maxWidth) / w, double(maxHeight) / h);
                // The scale is recomputed from a whole pixel width, and the minimum of 1 keeps it
                // from becoming 0.
                const int32_t fitted = std::max<int32_t>(1, int32_t(std::lround(w * factor)));
                const float scale = float(fitted) / float(w);
                image = ilScaleImage(image.get(), scale, scale);
            }
            if (image != nullptr) {
                Frame frame;
                frame.image = image;
                // An image larger than the canvas gets a negative offset: width 103 on a canvas of
                // 100 gives -1.5, rounded to -2.
                frame.x = roundHalfAway((double(canvasWidth) - image->getWidth()) / 2.0);
                frame.y = roundHalfAway((double(canvasHeight) - image->getHeight()) / 2.0);
                frames.push_back(frame);
            }
        }
        progress.setFraction(float(i) * step);
    }
    m_frames = std::move(frames);
    // Success is reported even when every file was skipped, so the caller must look at frames() as
    // well.
    progress.setState(omUtil::AsyncTaskProgress::kSucceeded);
}

IString TpThreadedTaskImportImages::title() {
    return localized(u"Opening...");
}

bool TpThreadedTaskImportImages::wantsProgressDialog(const Info& info) {
    return isLarge(info, 4000.0);
}
