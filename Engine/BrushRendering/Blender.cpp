#include "BrushRendering/Blender.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "BrushRendering/WorkerPool.h"
#include "Image/Base/Image.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/PageTileManager.h"

namespace npc {

namespace {

constexpr int kTile = 128;
constexpr int kTilesPerChunk = 256;
// Boxes of more pixels than this run their pieces on the pool.
constexpr int64_t kSingleThreadLimit = 40000;
// Runs of pieces handed to the pool per thread taking part.
constexpr std::size_t kRunsPerThread = 4;
// The least work worth a task of its own: one whole page.
constexpr int64_t kPixelsPerRun = int64_t{kTile} * kTile;

int32_t floorDiv(int32_t v, int32_t step) {
    int32_t q = v / step;
    if (v % step != 0 && v < 0) {
        --q;
    }
    return q;
}

// The multiple of step at or below v, in 64 bits: page and cell bounds may lie past the 32-bit range.
int64_t floorToMultiple(int64_t v, int64_t step) {
    const int64_t q = v / step;
    return (v % step != 0 && v < 0 ? q - 1 : q) * step;
}

// A 64-bit origin held to the 32-bit range of a box.
int32_t boxOrigin(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// Locks the pages of one chunk or tile group and releases them on every way out.
class Blender::GroupScope {
public:
    explicit GroupScope(Blender& blender) : m_blender(blender) { m_blender.begin_group(); }
    ~GroupScope() { m_blender.end_group(); }
    GroupScope(const GroupScope&) = delete;
    GroupScope& operator=(const GroupScope&) = delete;

private:
    Blender& m_blender;
};

Blender::Blender() : m_inputs(kMaxInputs) {}

Blender::~Blender() = default;

void Blender::reset() {
    m_inputs.resize(1);
    m_inputs.resize(kMaxInputs);
}

void Blender::set_input(int slot, ilImage* image, int x, int y, bool writable) {
    if (slot < 0 || slot >= input_count()) {
        return;
    }
    if (slot == 0) {
        writable = true;
    }
    if (image != nullptr) {
        if (writable) {
            for (Input& other : m_inputs) {
                if (other.image.get() == image) {
                    other.writable = true;
                }
            }
        } else {
            for (int i = 0; i < input_count(); ++i) {
                if (i != slot && m_inputs[static_cast<std::size_t>(i)].image.get() == image) {
                    writable = m_inputs[static_cast<std::size_t>(i)].writable;
                    break;
                }
            }
        }
    }
    Input& in = m_inputs[static_cast<std::size_t>(slot)];
    in.image = image;
    in.x = x;
    in.y = y;
    in.writable = writable;
}

void Blender::set_output(ilImage* image, int x, int y) {
    set_input(0, image, x, y, true);
}

void Blender::blend_rect(const ilTile& box) {
    if (box.nx <= 0 || box.ny <= 0) {
        return;
    }
    m_multithreaded = static_cast<int64_t>(box.nx) * box.ny > kSingleThreadLimit;

    int c = (box.nx + kTile - 1) / kTile;
    int d = (box.ny + kTile - 1) / kTile;
    if (static_cast<int64_t>(c) * d > kTilesPerChunk) {
        if (c > 16 && d > 16) {
            c = d = 16;
        } else if (d < c) {
            c = kTilesPerChunk / d;
        } else {
            d = kTilesPerChunk / c;
        }
    }
    const int chunkWidth = c * kTile;
    const int chunkHeight = d * kTile;
    // In 64 bits: the step past the last chunk may leave the 32-bit range near its end (no pixel lies
    // beyond it).
    const int64_t right = std::min<int64_t>(int64_t{box.x} + box.nx, INT32_MAX);
    const int64_t bottom = std::min<int64_t>(int64_t{box.y} + box.ny, INT32_MAX);
    const auto chunk = [this](int64_t l, int64_t t, int64_t w, int64_t h) {
        process_chunk(ilTile{static_cast<int32_t>(l), static_cast<int32_t>(t), 0, static_cast<int32_t>(w),
                             static_cast<int32_t>(h), 1});
    };

    int64_t t = box.y;
    for (; t + chunkHeight <= bottom; t += chunkHeight) {
        for (int64_t l = box.x; l < right; l += chunkWidth) {
            chunk(l, t, std::min<int64_t>(chunkWidth, right - l), chunkHeight);
        }
    }
    const int64_t rest = bottom - t;
    if (rest > 0) {
        const int64_t width = (kTilesPerChunk / ((rest + kTile - 1) / kTile)) * kTile;
        for (int64_t l = box.x; l < right; l += width) {
            chunk(l, t, std::min(width, right - l), rest);
        }
    }
}

void Blender::blend_tiles(const ilPageTileManager& tiles) {
    const auto& pages = tiles.pages();
    if (pages.empty()) {
        return;
    }
    std::vector<ilTile> boxes;
    boxes.reserve(pages.size());
    for (const auto& entry : pages) {
        boxes.push_back(entry.second);
    }
    blend_tile_boxes(boxes.data(), boxes.size());
}

void Blender::blend_tile_boxes(const ilTile* boxes, std::size_t count) {
    for (std::size_t i = 0; i < count; i += kTilesPerChunk) {
        const std::size_t n = std::min<std::size_t>(kTilesPerChunk, count - i);
        blend_tile_group(boxes + i, boxes + i + n);
    }
}

void Blender::blend_tile_group(const ilTile* first, const ilTile* last) {
    GroupScope scope(*this);
    for (const ilTile* box = first; box != last; ++box) {
        if (box->nx > 0 && box->ny > 0) {
            gather_pieces(*box, input_count() - 1);
        }
    }
    process_piece_multi_thread();
}

void Blender::process_chunk(ilTile chunk) {
    GroupScope scope(*this);
    gather_pieces(chunk, input_count() - 1);
    process_piece_multi_thread();
}

void Blender::begin_group() {
    const std::size_t n = m_inputs.size();
    m_pieces.clear();
    m_pageLists.assign(n, {});
    m_currentPages.assign(n, LockedPage());
    m_geometry.assign(n, PageGeometry());
    m_paged.assign(n, 0);
    for (std::size_t j = 0; j < n; ++j) {
        if (m_inputs[j].image != nullptr) {
            m_paged[j] = page_geometry(*m_inputs[j].image, m_geometry[j]) ? 1 : 0;
        }
    }
    m_foldDestination = n > 0 && m_paged[0] != 0 && stretch_of(0) == 1 && folds_solid_pages() &&
                        ilSmartImage::isSmartImage(m_inputs[0].image.get()) != nullptr;
    for (std::size_t j = 1; j < n && m_foldDestination; ++j) {
        // A page read and written in one piece is not a value.
        m_foldDestination = m_inputs[j].image.get() != m_inputs[0].image.get();
    }
}

void Blender::end_group() {
    for (std::size_t j = 0; j < m_pageLists.size(); ++j) {
        for (LockedPage& page : m_pageLists[j]) {
            unlock_page(*m_inputs[j].image, page);
        }
        m_pageLists[j].clear();
    }
    m_pieces.clear();
}

void Blender::gather_pieces(const ilTile& box, int k) {
    int a = k;
    while (a >= 0 && m_inputs[static_cast<std::size_t>(a)].image == nullptr) {
        --a;
    }
    if (a < 0) {
        record_piece(box);
        return;
    }
    const std::size_t slot = static_cast<std::size_t>(a);
    if (!m_paged[slot]) {
        return;
    }
    Input& in = m_inputs[slot];
    const PageGeometry& g = m_geometry[slot];
    const int access = in.writable ? kPageReadWrite : kPageRead;

    // Walk the input's page grid over the box in blend coordinates, each cell once; a cell without a
    // page contributes nothing. A stretched input's cells and pages cover f times its pixels.
    const int32_t f = stretch_of(a);
    const int32_t cellWidth = f * g.width;
    const int32_t cellHeight = f * g.height;
    const int64_t ox = int64_t{f} * in.x;
    const int64_t oy = int64_t{f} * in.y;
    const int32_t xEnd = box.x + box.nx;
    const int32_t yEnd = box.y + box.ny;
    for (int32_t y = box.y; y < yEnd;) {
        const auto rowEnd =
            static_cast<int32_t>(std::min<int64_t>(floorToMultiple(y - oy, cellHeight) + cellHeight + oy, yEnd));
        for (int32_t x = box.x; x < xEnd;) {
            const auto cellEnd =
                static_cast<int32_t>(std::min<int64_t>(floorToMultiple(x - ox, cellWidth) + cellWidth + ox, xEnd));
            if (a == 0 && m_foldDestination && int64_t{cellEnd} - x == cellWidth && int64_t{rowEnd} - y == cellHeight &&
                floorToMultiple(x - ox, cellWidth) == x - ox && floorToMultiple(y - oy, cellHeight) == y - oy &&
                fold_solid_page(ilTile{x, y, 0, cellEnd - x, rowEnd - y, 1}, x - in.x, y - in.y)) {
                x = cellEnd;
                continue;
            }
            LockedPage page;
            if (lock_page(*in.image, floorDiv(x, f) - in.x, floorDiv(y, f) - in.y, access, page)) {
                m_pageLists[slot].push_back(page);
                m_currentPages[slot] = page;
                const ilTile cell{x, y, 0, cellEnd - x, rowEnd - y, 1};
                // The page may reach past the 32-bit range; the box intersection sums its ends in 64 bits.
                const ilTile pageBox{boxOrigin(int64_t{f} * (int64_t{page.x} + in.x)),
                                     boxOrigin(int64_t{f} * (int64_t{page.y} + in.y)), 0, cellWidth, cellHeight, 1};
                const ilTile piece = ilTile::intersection(cell, pageBox);
                if (piece.nx > 0 && piece.ny > 0) {
                    gather_pieces(piece, a - 1);
                }
            }
            x = cellEnd;
        }
        y = rowEnd;
    }
}

bool Blender::fold_solid_page(const ilTile& cell, int32_t x, int32_t y) {
    // A short row of every input's value runs through the blend itself, so the value is the one each
    // pixel of the page would get.
    constexpr int kRow = 16;
    alignas(64) uint32_t rows[kMaxInputs][kRow];
    Piece piece;
    piece.width = kRow;
    piece.height = 1;
    piece.x = cell.x;
    piece.y = cell.y;
    for (std::size_t j = 0; j < m_inputs.size(); ++j) {
        const Input& in = m_inputs[j];
        if (in.image == nullptr) {
            continue;
        }
        ilSmartImage* smart = ilSmartImage::isSmartImage(in.image.get());
        const int64_t bytes = m_geometry[j].pixelBytes;
        uint32_t value = 0;
        if (smart == nullptr || (bytes != 4 && bytes != 1)) {
            return false;
        }
        if (j == 0) {
            if (!smart->solidPageValue(x, y, value)) {
                return false;
            }
        } else {
            const LockedPage& page = m_currentPages[j];
            if (!page.valid() || !smart->solidPageValue(page.x, page.y, value)) {
                return false;
            }
        }
        if (bytes == 4) {
            std::fill(std::begin(rows[j]), std::end(rows[j]), value);
        } else {
            std::fill_n(reinterpret_cast<uint8_t*>(&rows[j][0]), kRow, static_cast<uint8_t>(value));
        }
        piece.planes[j] = Piece::Plane{bytes, reinterpret_cast<uint8_t*>(rows[j]), kRow};
    }
    m_pieces.push_back(piece);
    try {
        process_piece(static_cast<int>(m_pieces.size() - 1));
    } catch (...) {
        m_pieces.pop_back();
        throw;
    }
    m_pieces.pop_back();
    uint32_t result = rows[0][0];
    if (m_geometry[0].pixelBytes == 4) {
        if (std::any_of(std::begin(rows[0]), std::end(rows[0]), [&](uint32_t v) { return v != result; })) {
            return false;
        }
    } else {
        const auto* bytes = reinterpret_cast<const uint8_t*>(rows[0]);
        if (std::any_of(bytes, bytes + kRow, [&](uint8_t v) { return v != bytes[0]; })) {
            return false;
        }
        result = bytes[0];
    }
    return ilSmartImage::isSmartImage(m_inputs[0].image.get())->setSolidPage(x, y, result);
}

void Blender::record_piece(const ilTile& box) {
    if (m_multithreaded || m_pieces.empty()) {
        m_pieces.emplace_back();
    }
    Piece& piece = m_pieces.back();
    piece = Piece();
    piece.width = box.nx;
    piece.height = box.ny;
    piece.x = box.x;
    piece.y = box.y;
    for (std::size_t j = 0; j < m_inputs.size(); ++j) {
        const Input& in = m_inputs[j];
        if (in.image == nullptr) {
            continue;
        }
        const PageGeometry& g = m_geometry[j];
        const LockedPage& page = m_currentPages[j];
        Piece::Plane& plane = piece.planes[j];
        plane.pixel_size = g.pixelBytes;
        plane.stride = g.width;
        if (page.valid()) {
            const int32_t f = stretch_of(static_cast<int>(j));
            const int64_t offset = static_cast<int64_t>(floorDiv(box.y, f) - in.y - page.y) * g.width +
                                   (floorDiv(box.x, f) - in.x - page.x);
            plane.row = page.data + offset * g.pixelBytes;
        }
    }
    if (!m_multithreaded) {
        process_piece(0);
    }
}

void Blender::process_piece_multi_thread() {
    if (!m_multithreaded || m_pieces.empty()) {
        return;
    }
    WorkerPool& pool = WorkerPool::instance();
    if (pool.worker_count() <= 1) {
        // One processor: the worker could only take turns with this thread, at the price of handing over.
        for (std::size_t index = 0; index < m_pieces.size(); ++index) {
            process_piece(static_cast<int>(index));
        }
        return;
    }
    std::vector<TaskFuture> futures;
    std::exception_ptr failure;
    // Consecutive pieces go out in runs, a few runs per thread (the calling one included): a task per
    // 128-pixel piece costs about as much to hand out as the piece costs to blend. Each run holds at
    // least kPixelsPerRun pixels: waking a sleeping worker costs the caller a system call and the
    // worker tens of microseconds, more than a page or two takes to blend.
    const std::size_t count = m_pieces.size();
    int64_t pixels = 0;
    for (const Piece& piece : m_pieces) {
        pixels += piece.width * piece.height;
    }
    const std::size_t byPixels = static_cast<std::size_t>(std::max<int64_t>(pixels / kPixelsPerRun, 1));
    const std::size_t runs = std::min({count, (pool.worker_count() + 1) * kRunsPerThread, byPixels});
    if (runs <= 1) {
        for (std::size_t index = 0; index < count; ++index) {
            process_piece(static_cast<int>(index));
        }
        return;
    }
    try {
        futures.reserve(runs);
        for (std::size_t r = 0; r < runs; ++r) {
            const int first = static_cast<int>(r * count / runs);
            const int last = static_cast<int>((r + 1) * count / runs);
            futures.push_back(pool.submit([this, first, last] {
                for (int index = first; index < last; ++index) {
                    process_piece(index);
                }
            }));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Every submitted piece must end before the pages are released, whatever failed.
    waitForAll(futures, failure);
}

// ---- Deferred pieces ---------------------------------------------------------------------------------------

void Blender::begin_pieces() {
    m_multithreaded = true;  // record_piece keeps every piece instead of processing it at once
    begin_group();
}

std::size_t Blender::add_pieces(const ilTile& box) {
    if (box.nx > 0 && box.ny > 0) {
        gather_pieces(box, input_count() - 1);
    }
    return m_pieces.size();
}

void Blender::add_pieces_in_bands(const ilTile& box, const int32_t* edges, int bands, std::size_t* ranges) {
    const auto rowsOf = [&](int k) {
        const int32_t top = std::max(box.y, edges[k]);
        const int32_t bottom = std::min(box.y + box.ny, edges[k + 1]);
        return ilTile{box.x, top, 0, box.nx, std::max(bottom - top, 0), 1};
    };
    if (m_stretchSlot >= 0 && m_stretch != 1) {
        for (int k = 0; k < bands; ++k) {
            ranges[k] = m_pieces.size();
            add_pieces(rowsOf(k));
        }
        ranges[bands] = m_pieces.size();
        return;
    }
    const std::size_t first = m_pieces.size();
    add_pieces(box);
    std::vector<Piece>& whole = m_bandScratch;
    whole.assign(m_pieces.begin() + static_cast<std::ptrdiff_t>(first), m_pieces.end());
    m_pieces.resize(first);
    for (int k = 0; k < bands; ++k) {
        ranges[k] = m_pieces.size();
        for (const Piece& piece : whole) {
            const int64_t top = std::max<int64_t>(piece.y, edges[k]);
            const int64_t bottom = std::min<int64_t>(piece.y + piece.height, edges[k + 1]);
            if (bottom <= top) {
                continue;
            }
            Piece part = piece;
            part.y = top;
            part.height = bottom - top;
            for (Piece::Plane& plane : part.planes) {
                if (plane.row != nullptr) {
                    plane.row += (top - piece.y) * plane.stride * plane.pixel_size;
                }
            }
            m_pieces.push_back(part);
        }
    }
    ranges[bands] = m_pieces.size();
}

void Blender::process_pieces(std::size_t first, std::size_t last) {
    for (std::size_t index = first; index < last && index < m_pieces.size(); ++index) {
        process_piece(static_cast<int>(index));
    }
}

void Blender::end_pieces() {
    end_group();
}

}  // namespace npc
