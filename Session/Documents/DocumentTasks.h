#pragma once
// The document's long reads and writes as task bodies of the asynchronous worker: opening a document,
// saving or exporting a file, importing image files as flipbook frames.

#include <atomic>
#include <functional>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Base/Utility/ThreadedTask.h"

class ilImage;
struct omImageFileDescriptor;

// Reads the descriptor's file through the image-file manager, which publishes the size and sets state 0
// when it returns an image and nobody cancelled.
class TpThreadedTaskOpenFile final : public TpThreadedTaskWithProgress {
public:
    explicit TpThreadedTaskOpenFile(omImageFileDescriptor& descriptor) : m_descriptor(descriptor) {}

    void run(omUtil::AsyncTaskProgress& progress) override;
    omString::IString title() override;
    // 6000 x 6000 pixels times the count.
    bool wantsProgressDialog(const Info& info) override;

    // The image read, or null.
    const om::RefPtr<ilImage>& image() const { return m_image; }

private:
    om::RefPtr<ilImage> m_image;
    omImageFileDescriptor& m_descriptor;
};

// Writes the descriptor's file and, when a target is given, puts it in the target's place. The
// descriptor's file is always a file of this save (never the user's document): a failed or cancelled
// write removes it and leaves the target as it was.
class TpThreadedTaskSaveFile final : public TpThreadedTaskWithProgress {
public:
    // Kinds 0, 1 and 6 are still images for the image-file manager; the others go to the animation-file
    // manager. The preference "Save Validation" is read here, on the main thread.
    TpThreadedTaskSaveFile(omImageFileDescriptor& descriptor, const omString::IString& target, bool allowDialog,
                           int32_t formatKind = 0, bool exporting = false);

    // How the written file takes the target's place (synced rename, journalled copy across file
    // systems); false leaves the target untouched. Unset: a plain rename.
    std::function<bool()> replaceTarget;
    // How a still file is checked after the write; unset: the image-file manager's verify of the file.
    std::function<bool()> verifyWritten;
    // The format's write; unset: the image-file manager for the still kinds, else the animation-file
    // manager. True when the file was written.
    std::function<bool(omImageFileDescriptor& descriptor)> writeFile;

    void run(omUtil::AsyncTaskProgress& progress) override;
    // "Verifying..." while checking, else "Export..." or "Saving...".
    omString::IString title() override;
    // allowDialog and 4000 x 4000 pixels times the count.
    bool wantsProgressDialog(const Info& info) override;

    bool saved() const { return m_saved; }
    // False only when the check ran and failed.
    bool verified() const { return m_verified; }

private:
    omImageFileDescriptor& m_descriptor;
    omString::IString m_target;
    bool m_saved = false;
    bool m_verified = true;
    bool m_allowDialog;
    std::atomic<bool> m_verifying{false};
    int32_t m_kind;
    bool m_exporting;
    bool m_validate;
};

// Reads image files, each flattened, fitted into maxWidth x maxHeight and centred on the canvas, as the
// frames of an import. Unreadable files are skipped; a cancel drops everything read so far. The caller
// inserts the frames on the main thread, where the frame list's notifications belong.
class TpThreadedTaskImportImages final : public TpThreadedTaskWithProgress {
public:
    struct Frame {
        om::RefPtr<ilImage> image;
        int32_t x = 0, y = 0;
    };

    TpThreadedTaskImportImages() = default;

    int32_t maxWidth = 800;
    int32_t maxHeight = 600;
    std::vector<omString::IString> paths;
    // The flipbook's canvas, for centring.
    int32_t canvasWidth = 0, canvasHeight = 0;

    void run(omUtil::AsyncTaskProgress& progress) override;
    omString::IString title() override;
    bool wantsProgressDialog(const Info& info) override;

    // The frames read, in the order of the paths; empty unless the run succeeded.
    const std::vector<Frame>& frames() const { return m_frames; }

    // R of the frame placement: halves away from zero.
    static int32_t roundHalfAway(double value);

private:
    std::vector<Frame> m_frames;
};
