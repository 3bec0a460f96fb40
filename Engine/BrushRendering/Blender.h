#pragma once
// The base of every blend-mode blender. It holds the input images with their placement, cuts a box into
// chunks of at most 256 tiles of 128 × 128 pixels and each chunk into pieces that lie inside one page of
// every input, locks those pages, and hands each piece to process_piece: on the calling thread for boxes
// of up to 40000 pixels, otherwise one task per piece on the painting worker pool. It knows nothing of
// pixels; a piece is a row pointer, a row stride and a pixel size per input.
//
// A blend is synchronous. The piece and page lists are scratch state: one blender runs one blend at a
// time, and its settings must not change while it runs.

#include <cstdint>
#include <vector>

#include "Base/ReferenceCount.h"
#include "BrushRendering/ImagePages.h"
#include "Image/Base/Image.h"

class ilPageTileManager;


namespace npc {

class Blender {
public:
    static constexpr int kMaxInputs = 8;
    static constexpr int kFactorCount = 8;

    // An input's offset is the blend-space position of its image's pixel (0, 0).
    struct Input {
        om::RefPtr<ilImage> image;
        bool writable = false;
        int x = 0;
        int y = 0;
    };

    struct Piece {
        struct Plane {
            int64_t pixel_size = 0;
            uint8_t* row = nullptr;  // the piece's first pixel; null without an image or a valid page
            int64_t stride = 0;      // in pixels
        };
        int64_t width = 0;
        int64_t height = 0;
        int64_t x = 0;  // the piece's origin in blend coordinates
        int64_t y = 0;
        Plane planes[kMaxInputs];
    };

    Blender();
    Blender(const Blender&) = delete;
    Blender& operator=(const Blender&) = delete;
    virtual ~Blender();

    // Keeps input 0 (image and offset) and removes every other input; factors keep their values.
    virtual void reset();
    virtual void process_piece(int piece_index) = 0;

    // Slot 0 is always writable. Another slot given an image without the flag inherits the flag of the
    // first slot holding the same image; with the flag it makes every slot holding that image writable,
    // so that all of them lock its pages for writing.
    void set_input(int slot, ilImage* image, int x, int y, bool writable);
    // The destination: input 0.
    void set_output(ilImage* image, int x, int y);

    int mode() const { return m_mode; }
    float factor(int i) const { return m_factors[i]; }
    const Input& input(int slot) const { return m_inputs[static_cast<std::size_t>(slot)]; }
    int input_count() const { return static_cast<int>(m_inputs.size()); }
    bool multithreaded() const { return m_multithreaded; }

    // Blends the box's x, y, nx and ny (z and nz are ignored); returns when every pixel is done. A
    // failure of a piece (allocation) is rethrown here after every piece has ended and the pages are
    // released.
    void blend_rect(const ilTile& box);
    // Blends the rectangle recorded for every page of the manager, in its key order, in groups of up to
    // 256, in the threading mode the last blend_rect chose.
    void blend_tiles(const ilPageTileManager& tiles);

    uint8_t* piece_row(int i, int j) const { return plane(i, j).row; }
    int64_t piece_pixel_size(int i, int j) const { return plane(i, j).row ? plane(i, j).pixel_size : 0; }
    int64_t piece_stride(int i, int j) const { return plane(i, j).row ? plane(i, j).stride : 0; }
    int64_t piece_width(int i) const { return m_pieces[static_cast<std::size_t>(i)].width; }
    int64_t piece_height(int i) const { return m_pieces[static_cast<std::size_t>(i)].height; }
    int64_t piece_x(int i) const { return m_pieces[static_cast<std::size_t>(i)].x; }
    int64_t piece_y(int i) const { return m_pieces[static_cast<std::size_t>(i)].y; }

    // ---- Deferred pieces ----
    // The pieces of several boxes recorded with their pages locked on the calling thread, processed
    // later by index range from any thread (disjoint ranges may run at once), then released. The
    // settings must stay as they were while the pieces are held.
    void begin_pieces();
    // Records the pieces of the box; answers the piece count afterwards.
    std::size_t add_pieces(const ilTile& box);
    // Records the pieces of the box cut at the band edges (bands + 1 rows, ascending), each page locked
    // once: band k's pieces are [ranges[k], ranges[k + 1]). With a stretched input every band's part
    // is gathered on its own.
    void add_pieces_in_bands(const ilTile& box, const int32_t* edges, int bands, std::size_t* ranges);
    void process_pieces(std::size_t first, std::size_t last);
    void end_pieces();
    std::size_t piece_count() const { return m_pieces.size(); }

protected:
    // Blends the tile boxes [first, last), all pages of the group locked together; in the
    // multithreaded mode the last blend_rect chose.
    void blend_tile_group(const ilTile* first, const ilTile* last);
    // Tile boxes in groups of up to 256.
    void blend_tile_boxes(const ilTile* boxes, std::size_t count);
    // Addresses one input at 1/scale resolution: each of its pixels covers scale × scale blend pixels,
    // blend pixel (x, y) reading its pixel (floor(x / scale) − x offset, floor(y / scale) − y offset).
    // A slot of −1 (or scale 1) addresses every input at full resolution.
    void set_stretch(int slot, int scale) {
        m_stretchSlot = slot;
        m_stretch = scale;
    }
    int stretch_of(int slot) const { return slot == m_stretchSlot ? m_stretch : 1; }

    // ---- uniform pages ----
    // True when a piece's result depends on its input values alone (not on where it lies): a whole
    // destination page that is solid, blended from solid pages only, is then stored as one solid page.
    virtual bool folds_solid_pages() const { return false; }

    int m_mode = -1;
    std::vector<Input> m_inputs;
    float m_factors[kFactorCount] = {};

private:
    class GroupScope;

    const Piece::Plane& plane(int i, int j) const {
        return m_pieces[static_cast<std::size_t>(i)].planes[j];
    }
    void process_chunk(ilTile chunk);
    void begin_group();
    void end_group();
    void gather_pieces(const ilTile& box, int k);
    void record_piece(const ilTile& box);
    void process_piece_multi_thread();

    std::vector<Piece> m_pieces;
    std::vector<Piece> m_bandScratch;  // add_pieces_in_bands: a box's pieces before they are cut
    bool m_multithreaded = true;
    std::vector<std::vector<LockedPage>> m_pageLists;
    std::vector<LockedPage> m_currentPages;
    std::vector<PageGeometry> m_geometry;
    std::vector<char> m_paged;  // per input: an image with pixel pages
    int m_stretchSlot = -1;
    int m_stretch = 1;

    // ---- uniform pages ----
    // Blends the whole destination page at image point (x, y) as one value when it and every input page
    // over it are solid; false (nothing changed) otherwise.
    bool fold_solid_page(const ilTile& cell, int32_t x, int32_t y);
    bool m_foldDestination = false;  // this group may fold destination pages
};

}  // namespace npc
