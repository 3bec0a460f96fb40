/*
 * Moves fixed-size memory pages out to a private temporary file and back, packing those that
 * shrink enough. write looks at a page, splits its pixels into byte planes if asked, packs it,
 * takes a slot from allocateSlot and stores the bytes at the slot's offset; read reverses this
 * from the slot alone. Released slots wait in lists by size for later pages, and when the last one
 * in use is released the file fills again from its start. setPageBytes has to come before the
 * first write, and calls must not overlap, because the scratch buffers are shared by all
 * instances. Failures are reported through SmartImageCache's fault.
 */
#include "Image/Smart/SwapFile.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Base/ErrorText.h"
#include "Base/FileOperations.h"
#include "Base/ObjectPool.h"
#include "Base/PlatformHooks.h"
#include "Base/SmartImageCache.h"

namespace {

// Upper limit for setPageBytes: both scratch buffers are sized by it, and their users do not check
// again.
constexpr uint32_t kLargestPage = 65536;

// Scratch space shared by both files (used under the cache's lock): four byte planes, and one packed page.
uint8_t* planeBuffer() {
    static uint8_t buffer[kLargestPage];
    return buffer;
}
uint8_t* packBuffer() {
    static uint8_t buffer[kLargestPage + 256];
    return buffer;
}

// Shared by all swap files, so serials do not repeat between them. Relaxed order is enough because
// only the number itself matters.
std::atomic<int32_t> slotSerial{0};

// A bounded look before packing: the share of bytes that repeat the byte `stride` before them (the same
// channel of the previous pixel when the page is packed in byte planes), over 16 windows of 256 bytes
// spread evenly over the page. Packing shrinks a page by about that share, so a page that repeats
// less than an eighth of its bytes is stored raw without planes or packing: noise costs little more
// than its write.
bool worthPacking(const uint8_t* page, uint32_t n, uint32_t stride) {
    constexpr uint32_t kWindows = 16, kWindow = 256;
    // Below 8192 bytes the windows would be half the page or more, so packing is simply tried.
    if (n < kWindows * kWindow * 2)
        return true;
    const uint32_t spacing = n / kWindows;
    uint32_t repeats = 0;
    for (uint32_t w = 0; w < kWindows; ++w) {
        const uint8_t* p = page + w * spacing;
        // p[i + stride] reads past the window but not past the page: windows start at least 512
        // bytes apart, and the last one has a full spacing after it.
        for (uint32_t i = 0; i < kWindow; ++i)
            repeats += p[i + stride] == p[i];
    }
    // The windows hold 4096 bytes, so at least 512 repeats are needed.
    return repeats * 8 >= kWindows * kWindow;
}

// The first index from i on whose byte differs from in[i], or n.
int64_t runEnd(const uint8_t* in, int64_t i, int64_t n) {
    const uint8_t value = in[i];
    int64_t j = i + 1;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    const auto same = [&](int64_t k) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)), wanted);
    };
    // Compares 64 bytes per step. A mismatch leaves j in place, and the 16-byte loop below finds
    // the exact position inside that block.
    for (; j + 64 <= n; j += 64) {
        const __m128i all = _mm_and_si128(_mm_and_si128(same(j), same(j + 16)), _mm_and_si128(same(j + 32), same(j + 48)));
        if (_mm_movemask_epi8(all) != 0xFFFF)
            break;
    }
    for (; j + 16 <= n; j += 16) {
        const int same = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j)), wanted));
        // A set bit in same marks an equal byte, so the lowest set bit of ~same is the first
        // different one. The test above ensures that one of the low 16 bits is set.
        if (same != 0xFFFF)
            return j + __builtin_ctz(static_cast<unsigned>(~same));
    }
#endif
    while (j < n && in[j] == value)
        ++j;
    return j;
}

// The whole range moved by transfer (pread or pwrite), across interruptions and short transfers;
// answers the bytes moved.
template <typename Byte, typename Transfer>
int64_t transferAll(Transfer transfer, int fd, Byte* data, int64_t n, uint64_t offset) {
    int64_t done = 0;
    while (done < n) {
        // Each call continues where the last one stopped, in the buffer and in the file. The
        // offset is passed explicitly, so the descriptor's own position plays no part.
        const ssize_t r = transfer(fd, data + done, static_cast<size_t>(n - done), static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        // An error or end of file ends the loop; callers notice by comparing the answer with n.
        if (r <= 0)
            break;
        done += r;
    }
    return done;
}

int64_t writeAll(int fd, const uint8_t* data, int64_t n, uint64_t offset) {
    return transferAll(::pwrite, fd, data, n, offset);
}

int64_t readAll(int fd, uint8_t* data, int64_t n, uint64_t offset) {
    return transferAll(::pread, fd, data, n, offset);
}

// An unnamed file in the folder of path, or the file path created exclusively (never through a link) and
// its name removed at once; readable and writable by the owner only.
int createPrivate(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "a" gives ".", "/a" gives "/" and "/tmp/a" gives "/tmp"; without the middle case a file in
    // the root would give an empty folder name.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // Reached when the folder's file system cannot make unnamed files. O_EXCL makes the call fail
    // if the name is already taken, so an existing file is not opened.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::unlink(path.c_str());
    return fd;
}

}  // namespace

SwapFile::SwapFile() = default;

// Closing the descriptor frees the disk space, and the listed slots go back to their pool. Slots
// still held by callers are not on those lists.
SwapFile::~SwapFile() {
    closeAndDelete();
    discardFreeSlots();
    signature = kFreed;
}

void SwapFile::setPageBytes(uint32_t bytes) {
    pageBytes = bytes;
    // Slots are sized in 1024ths of a page: 64 bytes for a page of 65536. The page must be at
    // least 1024 bytes, or the granule is 0 and allocateSlot divides by it.
    granule = bytes / 1024;
}

// Can be called before any access: once the file is open it just returns the descriptor. A failure
// leaves opened false, so the next call tries again.
int SwapFile::Open() {
    if (opened) {
        return descriptor;
    }
    std::string name = platformHooks.swapFileName != nullptr ? platformHooks.swapFileName() : std::string();
    const auto privateName = [] {
        const omOS::Filename name = omOS::makeTempFilename(u"swp", u"KVD");
        return std::string(name.path().asUTF8());
    };
    if (name.empty())
        name = privateName();
    errno = 0;
    int fd = name.empty() ? -1 : createPrivate(name);
    // A name from the hook may point to a folder that cannot be written, so a private temporary
    // name is tried next. Without a hook the first attempt already used such a name.
    if (fd < 0 && platformHooks.swapFileName != nullptr) {
        name = privateName();
        fd = name.empty() ? -1 : createPrivate(name);
    }
    if (fd < 0) {
        std::printf("SwapFile::Open: (%s) Error: %s\n", name.c_str(), omOS::lastErrorText().asUTF8());
        return -1;
    }
    descriptor = fd;
    path = name;
    opened = true;
    return descriptor;
}

SwapSlot* SwapFile::allocateSlot(uint32_t n) {
    // Rounded up, while releaseSlot rounds down when it files a slot, so a slot from list g or
    // above has room for n bytes. With a granule of 64, 1000 bytes ask for class 16, but a slot
    // first written with 1000 bytes is filed under 15.
    const uint32_t g = (n + granule - 1) / granule;
    SwapSlot* slot = nullptr;
    // Looks at most two classes higher, so a small page does not take up a much larger slot. A raw
    // page asks for class 1024, the last list.
    for (uint32_t c = g; c <= g + 2 && c <= 1024 && slot == nullptr; ++c) {
        if (freeLists[c] != nullptr) {
            slot = freeLists[c];
            freeLists[c] = slot->next;
        }
    }
    if (slot == nullptr) {
        // A new slot starts at the current end of the file. fileEnd is not moved here but in
        // write, once the bytes are stored, so no second slot may be allocated in between.
        slot = static_cast<SwapSlot*>(omMemorySwapSlotPool().allocate());
        if (slot == nullptr) {
            return nullptr;
        }
        *slot = {slotSerial.fetch_add(1, std::memory_order_relaxed) + 1, pageBytes, 0, -1, nullptr, fileEnd};
    }
    slot->next = nullptr;
    ++slotsInUse;
    return slot;
}

// Stores one page of pageBytes and returns its slot, which the caller keeps for read and gives
// back to releaseSlot. Null means that nothing was stored and the fault is set, so the page in
// memory is still the only copy.
SwapSlot* SwapFile::write(const void* page) {
    errno = 0;
    Open();
    if (const int32_t fault = SmartImageCache::fault(); fault != 0)
        std::printf("KVD: Paging Out %d\n", fault);
    const auto* bytes = static_cast<const uint8_t*>(page);
    int64_t n = pageBytes;
    // With byte planes the look ahead compares bytes four apart, since those become neighbours
    // once the planes are split.
    if (compress && worthPacking(bytes, pageBytes, bytePlanes ? 4 : 1)) {
        const uint8_t* source = bytes;
        if (bytePlanes) {
            uint8_t* planes = planeBuffer();
            const uint32_t pixels = pageBytes / 4;
            uint8_t *p0 = planes, *p1 = planes + pixels, *p2 = planes + 2 * pixels, *p3 = planes + 3 * pixels;
            uint32_t i = 0;
#if defined(__SSE2__)
            // Sixteen pixels at a time: four rounds of byte interleaving turn four registers of pixels
            // into the four planes.
            // The rounds are written out so that the four values stay in registers.
            const auto round = [](__m128i& x0, __m128i& x1, __m128i& x2, __m128i& x3) {
                // A round moves the byte at index k of the 64 to 2k mod 63 (the last stays), a
                // rotation of its 6-bit index. Four rounds turn pixel * 4 + channel into channel *
                // 16 + pixel: byte 5 (pixel 1, channel 1) goes 10, 20, 40, 17, which is place 1 of
                // plane 1.
                const __m128i a = _mm_unpacklo_epi8(x0, x2), b = _mm_unpackhi_epi8(x0, x2);
                const __m128i c = _mm_unpacklo_epi8(x1, x3), d = _mm_unpackhi_epi8(x1, x3);
                x0 = a, x1 = b, x2 = c, x3 = d;
            };
            for (; i + 16 <= pixels; i += 16) {
                const auto* from = reinterpret_cast<const __m128i*>(bytes + 4 * i);
                __m128i x0 = _mm_loadu_si128(from), x1 = _mm_loadu_si128(from + 1);
                __m128i x2 = _mm_loadu_si128(from + 2), x3 = _mm_loadu_si128(from + 3);
                round(x0, x1, x2, x3);
                round(x0, x1, x2, x3);
                round(x0, x1, x2, x3);
                round(x0, x1, x2, x3);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p0 + i), x0);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p1 + i), x1);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p2 + i), x2);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p3 + i), x3);
            }
#endif
            // Takes the pixels left over from the blocks of sixteen, or the whole page without
            // SSE2.
            for (; i < pixels; ++i) {
                const uint8_t* pixel = bytes + 4 * i;
                p0[i] = pixel[0];
                p1[i] = pixel[1];
                p2[i] = pixel[2];
                p3[i] = pixel[3];
            }
            source = planes;
        }
        n = pack(source, pageBytes, packBuffer());
    }
    SwapSlot* slot = allocateSlot(static_cast<uint32_t>(n));
    if (slot == nullptr) {
        SmartImageCache::setFault();
        return nullptr;
    }
    for (int32_t attempt = 0; attempt < kWriteAttempts; ++attempt) {
        // pack answers the full page size when packing does not pay, and then the original bytes
        // are written, not the scratch buffer. A length equal to the capacity is also how read
        // recognises a raw page.
        const bool packed = compress && n < slot->capacity;
        const int64_t count = packed ? n : slot->capacity;
        // Opened again on each attempt, so a file that could not be created earlier gets another
        // chance.
        const int fd = Open();
        const int64_t written = fd < 0 ? 0 : writeAll(fd, packed ? packBuffer() : bytes, count, slot->offset);
        if (written == count) {
            slot->length = static_cast<uint32_t>(count);
            // -1 marks a slot that has not been filed yet and so lies at the end of the file. A
            // reused slot lies below fileEnd and does not move it.
            if (slot->sizeClass == -1)
                fileEnd = std::max<uint64_t>(fileEnd, slot->offset + count);
            return slot;
        }
        std::printf(
            "An error has been encountered while writing to\nan Image Swap File. The error is:\n%s\nTry to free up "
            "some disk space,\nand Press Yes to retry -- or to abort, press No\nSaving your canvas is recommended "
            "after this situation.\n",
            omOS::lastErrorText().asUTF8());
    }
    // The page stays in memory: nothing of it is kept here.
    slot->length = 0;
    releaseSlot(slot);
    SmartImageCache::setFault();
    return nullptr;
}

// Fills page, which must hold the slot's capacity, and answers that capacity on success; any other
// value is a failure. compress and bytePlanes must be as they were when the slot was written,
// because the slot does not record them.
int64_t SwapFile::read(const SwapSlot* slot, void* page) {
    auto* out = static_cast<uint8_t*>(page);
    int64_t result = 0;
    for (int32_t attempt = 0; attempt < kReadAttempts; ++attempt) {
        errno = 0;
        const int fd = Open();
        if (fd >= 0 && compress && slot->length != slot->capacity) {
            const int64_t got = readAll(fd, packBuffer(), slot->length, slot->offset);
            uint8_t* target = bytePlanes ? planeBuffer() : out;
            // A short read is not unpacked at all. With byte planes the result goes to the scratch
            // buffer first, since the pixels cannot be put together in place.
            result = got == slot->length ? unpack(packBuffer(), got, target, slot->capacity) : -1;
            if (result == slot->capacity && bytePlanes) {
                const int64_t pixels = result / 4;
                const uint8_t *p0 = target, *p1 = target + pixels, *p2 = target + 2 * pixels, *p3 = target + 3 * pixels;
                int64_t i = 0;
#if defined(__SSE2__)
                // Sixteen pixels at a time: two rounds of byte interleaving turn the four planes into
                // four registers of pixels.
                for (; i + 16 <= pixels; i += 16) {
                    __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + i));
                    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + i));
                    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + i));
                    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p3 + i));
                    // Two more turns of the 6-bit index complete the four made in write: 17 goes
                    // to 34 and then to 5, where the byte came from.
                    for (int round = 0; round < 2; ++round) {
                        const __m128i a = _mm_unpacklo_epi8(x0, x2), b = _mm_unpackhi_epi8(x0, x2);
                        const __m128i c = _mm_unpacklo_epi8(x1, x3), d = _mm_unpackhi_epi8(x1, x3);
                        x0 = a, x1 = b, x2 = c, x3 = d;
                    }
                    auto* to = reinterpret_cast<__m128i*>(out + 4 * i);
                    _mm_storeu_si128(to, x0);
                    _mm_storeu_si128(to + 1, x1);
                    _mm_storeu_si128(to + 2, x2);
                    _mm_storeu_si128(to + 3, x3);
                }
#endif
                for (; i < pixels; ++i) {
                    uint8_t* pixel = out + 4 * i;
                    pixel[0] = p0[i];
                    pixel[1] = p1[i];
                    pixel[2] = p2[i];
                    pixel[3] = p3[i];
                }
            }
        } else {
            result = fd < 0 ? -1 : readAll(fd, out, slot->capacity, slot->offset);
        }
        if (result == slot->capacity) {
            return result;
        }
        std::printf(
            "An error has been encountered while reading from\nan Image Swap File. The error is:\n%s\nBytesRead = "
            "%zd, ObjectSize = %d, FilePos = %lld\n,written = %d\nPress Yes to retry -- or to abort, press No\nSaving "
            "your canvas is recommended after this situation.\n",
            omOS::lastErrorText().asUTF8(), static_cast<ssize_t>(result), static_cast<int>(slot->capacity),
            static_cast<long long>(slot->offset), static_cast<int>(slot->length));
    }
    // What a failed read left behind never becomes pixels.
    std::memset(out, 0, slot->capacity);
    SmartImageCache::setFault();
    return result;
}

void SwapFile::discard(SwapSlot* slot) {
    omMemorySwapSlotPool().free(slot);
}

void SwapFile::discardFreeSlots() {
    for (SwapSlot*& head : freeLists) {
        // The next pointer is read before the slot is freed. head refers to the list entry itself,
        // so each list ends up null.
        while (head != nullptr) {
            SwapSlot* next = head->next;
            discard(head);
            head = next;
        }
    }
}

// Takes back a slot from write; the caller must not use it afterwards, as it may be freed or
// handed to another page. Null is ignored.
void SwapFile::releaseSlot(SwapSlot* slot) {
    if (slot == nullptr) {
        return;
    }
    // With no page left in the file its contents no longer matter, so writing restarts at offset
    // 0. The listed slots have to go as well, since their offsets would overlap the new ones.
    if (--slotsInUse <= 0) {
        slotsInUse = 0;
        fileEnd = 0;
        discardFreeSlots();
        discard(slot);
        return;
    }
    // Set on the first release alone: the class describes the room in the file, which stays the
    // same when a shorter page uses the slot later.
    if (slot->sizeClass == -1)
        slot->sizeClass = static_cast<int32_t>(slot->length / granule);
    if (slot->sizeClass == 0) {
        discard(slot);  // too small to hold any page again
        return;
    }
    const int32_t c = std::min(slot->sizeClass, 1024);
    slot->next = freeLists[c];
    freeLists[c] = slot;
}

// The name is already gone, so closing the last descriptor also discards the contents. Slots still
// in use lose their data.
void SwapFile::closeAndDelete() {
    if (!opened) {
        return;
    }
    ::close(descriptor);  // the name was removed when the file was made
    descriptor = -1;
    opened = false;
}

void SwapFile::closeIfUnused() {
    // fileEnd is already 0 when the last slot has been released, so the empty file made by the
    // next Open matches it.
    if (slotsInUse == 0)
        closeAndDelete();
}

// Writes packets of two kinds: a control byte from 1 to 128 and one byte to repeat that often, or
// 128 + count and then count bytes as they are, with count up to 127. The five bytes a b c c c
// become 130 a b 3 c. The pending bytes are the length ones from start, and repeat tells which
// kind they are.
int64_t SwapFile::pack(const uint8_t* in, int64_t n, uint8_t* out) {
    int64_t size = 0, start = 0, length = 0;
    bool repeat = false;
    const auto literal = [&](int64_t from, int64_t count) {
        out[size++] = static_cast<uint8_t>(128 + count);
        std::memcpy(out + size, in + from, static_cast<size_t>(count));
        size += count;
    };
    const auto run = [&](int64_t from, int64_t count) {
        out[size++] = static_cast<uint8_t>(count);
        out[size++] = in[from];
    };
    for (int64_t i = 0;; ++i) {
        // Checked before each packet, which takes at most 128 bytes, so the output stays below n
        // and an answer of n can only mean raw. For 65536 bytes it gives up above 57344, or above
        // 32768 while less than half the input is read.
        if ((size > n / 2 && i < n / 2) || size > n - n / 8 || size + 128 >= n) {
            return n;  // not worth packing (saves less than an eighth): stored raw
        }
        if (i == n)
            break;
        if (length == 0) {
            start = i;
            length = 1;
            continue;
        }
        if (!repeat) {
            ++length;
            if (in[i] == in[i - 1]) {
                // The last two pending bytes are the equal pair that starts the run, so the
                // literal packet ends before them. If there is nothing before the pair, no packet
                // is written.
                if (length > 2)
                    literal(start, length - 2);
                start = i - 1;
                length = 2;
                repeat = true;
            } else if (length == 127) {
                literal(start, length);
                length = 0;
            }
        } else if (in[i] == in[i - 1]) {
            // The whole run at once: the checks above only change when the size does, so they are made
            // once after each packet of 128 the run closes, as the byte steps would meet them.
            const int64_t end = runEnd(in, i, n);
            // A packet closes when a 129th equal byte is known to follow, so that byte starts the
            // next one. A run of 300 gives 128, 128 and a pending 44.
            while (length + (end - i) >= 129) {
                i += 128 - length;
                run(start, 128);
                start = i;
                length = 1;
                ++i;
                if ((size > n / 2 && i < n / 2) || size > n - n / 8 || size + 128 >= n)
                    return n;
            }
            length += end - i;
            // The for loop adds 1, so the next step looks at end, the first byte that differs.
            i = end - 1;
        } else {
            run(start, length);
            start = i;
            length = 1;
            repeat = false;
        }
    }
    // Writes the packet still pending at the end of the input; the last check has already left
    // room for it.
    if (length > 0) {
        if (repeat)
            run(start, length);
        else
            literal(start, length);
    }
    return size;
}

// Checks each packet against both ends before copying, so damaged input gives -1 and does not
// write past capacity. The answer can be less than capacity; read treats that as a failure too.
int64_t SwapFile::unpack(const uint8_t* in, int64_t m, uint8_t* out, int64_t capacity) {
    int64_t read = 0, produced = 0;
    while (read < m) {
        const int64_t control = in[read++];
        if (control <= 128) {
            if (read >= m)
                return -1;
            // Following repeat packets of the same byte join this one: one fill for a flat stretch.
            const uint8_t value = in[read++];
            int64_t count = control;
            // Both bytes of the next packet must be present before they are looked at. The packets
            // 128 c, 128 c, 44 c become a single fill of 300.
            while (read + 1 < m && in[read] <= 128 && in[read + 1] == value) {
                count += in[read];
                read += 2;
            }
            // Tested on the joined count, before the fill.
            if (produced + count > capacity)
                return -1;
            std::memset(out + produced, value, static_cast<size_t>(count));
            produced += count;
        } else {
            const int64_t count = control - 128;
            if (read + count > m || produced + count > capacity)
                return -1;
            std::memcpy(out + produced, in + read, static_cast<size_t>(count));
            read += count;
            produced += count;
        }
    }
    return produced;
}
