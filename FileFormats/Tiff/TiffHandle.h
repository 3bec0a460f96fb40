#pragma once
// Internal: TIFF handles opened with this module's per-handle message handlers (so that no reader or
// writer swaps process-wide handlers while another thread works) and libtiff's single-allocation cap;
// the checks of a page before its pixels are read; the temporary files of a save.

#include <tiffio.h>

#include <cstdint>
#include <string>

namespace layeredtiff {

// Pages beyond these sizes are refused before anything is allocated for them.
constexpr int64_t kMaxSide = 30000;
constexpr int64_t kMaxArea = 100000000;
constexpr int64_t kMaxSingleAllocation = int64_t(512) << 20;
// The most pages a document may have (the SubIFD count of libtiff's writer is 16-bit).
constexpr int64_t kMaxPages = 65535;

class TiffHandle {
public:
    TiffHandle() = default;
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;
    ~TiffHandle() { close(); }

    bool openForReading(const std::string& path);
    // Takes over the descriptor (closed with the handle).
    bool openForWriting(int descriptor, const std::string& name);
    void close();
    TIFF* get() const { return m_tiff; }
    // Whether libtiff reported an error on this handle.
    bool failed() const { return m_failed; }

private:
    static int onError(TIFF*, void* self, const char* module, const char* format, va_list arguments);
    static int onWarning(TIFF*, void* self, const char* module, const char* format, va_list arguments);
    bool open(const char* path, int descriptor, const char* mode);

    TIFF* m_tiff = nullptr;
    bool m_failed = false;
};

bool sizeIsSane(int64_t width, int64_t height);

// Whether the current page's strips (or tiles) exist and could hold its pixels: each lies inside the
// file and has bytes, and their bytes, at the most that the page's compression can give back, cover
// every pixel. Checked before anything is allocated for the pixels, so a small file cannot make the
// reader allocate or decode far more than it holds.
bool pageDataCanHold(TIFF* tiff);

// The file a path names through symbolic links, followed however they name it (a link to a file not
// yet there names that file); the path itself when it is no link. Empty for a loop of links.
std::string linkedFile(const std::string& path);

// Makes a rename in the path's folder durable: a power cut can otherwise bring the old entry back.
void syncFolderOf(const std::string& path);

// A new temporary file beside the target, named "." name "." and six letters or digits, open in
// descriptor and locked (flock) for as long as a descriptor of it stays open, so that no other save
// or open takes it for a stale one. It has the target's permissions and group, or for a new document
// those the user's file mask gives a new file (it is made with 0666, which the kernel narrows by the
// mask). Empty, with descriptor -1, when it cannot be made.
std::string createTemporaryBeside(const std::string& target, int& descriptor);

// Removes the temporaries of the target's name that saves killed while writing left behind: the
// user's own regular files of that name pattern that no save holds locked.
void removeStaleTemporaries(const std::string& target);

}  // namespace layeredtiff
