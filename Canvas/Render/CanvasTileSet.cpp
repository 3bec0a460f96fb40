// The canvas tile textures. Texture names are made once and reused across resizes; a resize clears them
// with sub-image updates; uploads address the source image in place through the unpack row length and
// skips.
#include "Canvas/Render/CanvasTileSet.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "Image/Memory/MemoryImg.h"

namespace {

// Keeps a canvas in a row-major grid of textures and moves pixels through it in three stages. A
// resize must come first, since it sets the border, the grid and the textures that the other two
// stages index; with no tiles, upload and draw return at once. Uploads write each tile's interior
// and its border, while drawing shows interiors only and leaves the border to the texture filter.
// Texture names are kept up to the largest count reached and freed together when the set is
// destroyed.
constexpr int32_t kSize = TpCanvasTileSet::kTileSize;

// The polygon stipple of an 8 x 8 pixel checkerboard: rows 0-7 and 16-23 off, on, off, on in 8-bit
// groups, rows 8-15 and 24-31 on, off, on, off.
const GLubyte* checkerStipple() {
    static GLubyte pattern[128] = {};
    static bool made = false;
    if (!made) {
        for (int row = 0; row < 32; ++row) {
            const bool firstOn = (row / 8) % 2 == 1;
            for (int group = 0; group < 4; ++group) {
                // Row 0 has firstOn false, so group 0 is off and group 1 on; row 8 reverses this.
                // Whole bytes of 0xFF or 0x00 make the bit order irrelevant.
                const bool on = (group % 2 == 0) == firstOn;
                pattern[row * 4 + group] = on ? 0xFF : 0x00;
            }
        }
        made = true;
    }
    return pattern;
}

TpCanvasTileSet*& instancePointer() {
    static TpCanvasTileSet* set = nullptr;
    return set;
}

}  // namespace

TpCanvasTileSet& TpCanvasTileSet::instance() {
    TpCanvasTileSet*& set = instancePointer();
    if (set == nullptr) {
        set = new TpCanvasTileSet();
    }
    return *set;
}

void TpCanvasTileSet::destroyInstance() {
    TpCanvasTileSet*& set = instancePointer();
    // The destructor frees the textures. Clearing the shared pointer afterwards lets the next
    // instance() call build a new, empty set.
    delete set;
    set = nullptr;
}

// All lists are sized for kMaxTiles at once, with 8 floats per quad for four corners of two
// coordinates. The zero block is one full tile of transparent pixels, used as the source whenever
// a tile is cleared.
TpCanvasTileSet::TpCanvasTileSet()
    : m_textures(new uint32_t[kMaxTiles]()),
      m_zeroBlock(new uint8_t[size_t(kSize) * kSize * 4]()),
      m_drawList(new uint32_t[kMaxTiles]()),
      m_quadVertices(new float[size_t(kMaxTiles) * 8]()),
      m_quadTexCoords(new float[size_t(kMaxTiles) * 8]()),
      m_magnificationFilter(float(GL_LINEAR)) {}

TpCanvasTileSet::~TpCanvasTileSet() {
    deleteTextures();
}

void TpCanvasTileSet::deleteTextures() {
    // A set that never created a texture makes no GL call here.
    if (m_texturesCreated > 0) {
        glDeleteTextures(GLsizei(m_texturesCreated), m_textures.get());
    }
    m_texturesCreated = 0;
    m_tileCount = 0;
}

uint32_t TpCanvasTileSet::texture(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) {
        // glGenTextures never hands out 0, so it can stand for no tile.
        return 0;
    }
    return m_textures[size_t(column + row * m_columns)];
}

void TpCanvasTileSet::resize(int32_t width, int32_t height, int32_t border) {
    m_canvasWidth = width;
    m_canvasHeight = height;
    m_border = border;
    // The interior size m is what one tile adds to the canvas. A border that leaves no interior
    // gives an empty grid, which also avoids dividing by zero below.
    const int32_t m = kSize - 2 * border;
    if (m < 1 || width < 0 || height < 0) {
        m_columns = m_rows = 0;
        m_tileCount = 0;
        return;
    }
    // The extra tile covers the remainder. With border 1, m is 510, so a width of 1000 gives 1 + 1
    // = 2 columns, and an exact 1020 still gives 3.
    m_columns = width / m + 1;
    m_rows = height / m + 1;
    // A grid beyond the set's capacity keeps as many whole rows as fit.
    if (int64_t(m_columns) * m_rows > kMaxTiles) {
        // For example, 100 columns by 50 rows would need 5000 tiles, so the rows drop to 4096 /
        // 100 = 40.
        m_rows = std::max(0, kMaxTiles / m_columns);
        m_columns = std::min(m_columns, kMaxTiles);
    }
    m_tileCount = uint32_t(m_columns * m_rows);
    // Taken before the count grows, because it separates textures that already have storage from
    // names that still need it.
    const uint32_t oldCreated = m_texturesCreated;
    if (m_tileCount > m_texturesCreated) {
        glGenTextures(GLsizei(m_tileCount - m_texturesCreated), m_textures.get() + m_texturesCreated);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, kSize);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Runs over every texture with storage, including those past a smaller new grid.
    for (uint32_t i = 0; i < oldCreated; ++i) {
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, m_zeroBlock.get());
    }
    for (uint32_t i = oldCreated; i < m_tileCount; ++i) {
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_magnificationFilter);
        // The default minification filter expects mipmaps. Only level 0 is supplied, so without
        // this the texture would be incomplete and not sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, m_zeroBlock.get());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Never lowered on a shrink, so a later growth reuses the spare names and deleteTextures still
    // frees them all.
    m_texturesCreated = std::max(m_texturesCreated, m_tileCount);
}

void TpCanvasTileSet::upload(int32_t x, int32_t y, int32_t width, int32_t height, ilImage* image, int32_t sourceX,
                             int32_t sourceY) {
    // The cast also yields null for a null image, so one test covers both cases.
    auto* memory = dynamic_cast<ilMemoryImg*>(image);
    if (memory == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 || m_tileCount == 0) {
        return;
    }
    memory->validate();
    if (memory->pixelData == nullptr || memory->size.c != 4) {
        return;
    }
    const int32_t b = m_border, m = kSize - 2 * b;
    const int32_t imageWidth = memory->size.x, imageHeight = memory->size.y;
    // The area grown by twice the border, cut to the image; the source moves with a cut start.
    int32_t x0 = x - 2 * b, y0 = y - 2 * b;
    // With border 1, x = 1 and sourceX = 5, x0 becomes -1 and sx 3. The cut below moves them to 0
    // and 4, so canvas and source pixels stay paired.
    int32_t sx = sourceX - 2 * b, sy = sourceY - 2 * b;
    if (x0 < 0) {
        sx -= x0;
        x0 = 0;
    }
    if (y0 < 0) {
        sy -= y0;
        y0 = 0;
    }
    const int32_t x1 = std::min(x + width + 2 * b, imageWidth);
    const int32_t y1 = std::min(y + height + 2 * b, imageHeight);
    if (x1 <= x0 || y1 <= y0 || sx < 0 || sy < 0) {
        return;
    }
    glEnable(GL_TEXTURE_2D);
    // The row length is that of the whole image, so GL steps correctly from row to row while
    // copying only a part of it.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, imageWidth);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Tile c shows canvas x in [c m - b, c m + m + b).
    const int32_t c0 = std::max(0, (x0 + b) / m - 1), c1 = std::min(m_columns - 1, (x1 - 1 + b) / m);
    // The tile before the one found may still show y0 in its border, hence the - 1. With border 1,
    // y0 = 509 gives 510 / 510 - 1 = 0. The range can hold one tile too many, which the
    // empty-overlap test skips.
    const int32_t r0 = std::max(0, (y0 + b) / m - 1), r1 = std::min(m_rows - 1, (y1 - 1 + b) / m);
    for (int32_t r = r0; r <= r1; ++r) {
        const int32_t tileY0 = r * m - b;
        const int32_t py0 = std::max(y0, tileY0), py1 = std::min(y1, tileY0 + kSize);
        if (py1 <= py0) {
            continue;
        }
        for (int32_t c = c0; c <= c1; ++c) {
            const int32_t tileX0 = c * m - b;
            const int32_t px0 = std::max(x0, tileX0), px1 = std::min(x1, tileX0 + kSize);
            if (px1 <= px0) {
                continue;
            }
            glBindTexture(GL_TEXTURE_2D, m_textures[size_t(c + r * m_columns)]);
            // The skips select the source pixel that belongs to the clipped corner (px0, py0), so
            // the base pointer is the same for each tile.
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, sx + (px0 - x0));
            glPixelStorei(GL_UNPACK_SKIP_ROWS, sy + (py0 - y0));
            // The offset is measured from the tile's outer edge: canvas pixel 0 lands at texel b
            // of tile 0.
            glTexSubImage2D(GL_TEXTURE_2D, 0, px0 - tileX0, py0 - tileY0, px1 - px0, py1 - py0, GL_RGBA,
                            GL_UNSIGNED_BYTE, memory->pixelData);
            glGetError();
        }
    }
    // Unpack state belongs to the context, so it is put back for later pixel transfers.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void TpCanvasTileSet::draw(int32_t x, int32_t y, int32_t width, int32_t height, bool checkerboard) {
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || m_tileCount == 0) {
        return;
    }
    const int32_t b = m_border, m = kSize - 2 * b;
    int32_t quads = 0;
    const int32_t rEnd = std::min((y + height - 1) / m, m_rows - 1);
    const int32_t cEnd = std::min((x + width - 1) / m, m_columns - 1);
    for (int32_t r = y / m; r <= rEnd; ++r) {
        for (int32_t c = x / m; c <= cEnd; ++c) {
            // Clipped to the tile's interior, so neighbouring quads meet without overlapping.
            const float qx0 = float(std::max(x, c * m)), qx1 = float(std::min(x + width, c * m + m));
            const float qy0 = float(std::max(y, r * m)), qy1 = float(std::min(y + height, r * m + m));
            if (qx1 <= qx0 || qy1 <= qy0) {
                continue;
            }
            // Adding the border skips the duplicated pixels. With border 1, canvas x = 510 is the
            // first interior pixel of column 1 and gives s = 1 / 512.
            const float s0 = (qx0 - float(c * m) + float(b)) / float(kSize);
            const float s1 = (qx1 - float(c * m) + float(b)) / float(kSize);
            const float t0 = (qy0 - float(r * m) + float(b)) / float(kSize);
            const float t1 = (qy1 - float(r * m) + float(b)) / float(kSize);
            float* v = m_quadVertices.get() + size_t(quads) * 8;
            float* t = m_quadTexCoords.get() + size_t(quads) * 8;
            const float vs[8] = {qx1, qy1, qx0, qy1, qx0, qy0, qx1, qy0};
            const float ts[8] = {s1, t1, s0, t1, s0, t0, s1, t0};
            std::memcpy(v, vs, sizeof vs);
            std::memcpy(t, ts, sizeof ts);
            // The texture, vertices and texture coordinates of a quad share one index across the
            // three lists.
            m_drawList[size_t(quads)] = m_textures[size_t(c + r * m_columns)];
            ++quads;
        }
    }
    glDisable(GL_BLEND);
    if (checkerboard) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, m_quadVertices.get());
        glColor4f(1, 1, 1, 1);
        glDrawArrays(GL_QUADS, 0, quads * 4);
        // glPolygonStipple reads its pattern through the unpack state, so leftover skips or a row
        // length would garble it.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glEnable(GL_POLYGON_STIPPLE);
        glPolygonStipple(checkerStipple());
        glColor4f(0.75f, 0.75f, 0.75f, 1);
        // The same quads are drawn again in light grey over white, and the stipple lets only half
        // of the squares through.
        glDrawArrays(GL_QUADS, 0, quads * 4);
        glDisable(GL_POLYGON_STIPPLE);
        glDisableClientState(GL_VERTEX_ARRAY);
        glEnable(GL_BLEND);
        // This blend suits colours already multiplied by alpha: a fully transparent pixel of zeros
        // leaves the checkerboard, an opaque one replaces it.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glEnable(GL_TEXTURE_2D);
    // The current colour can tint a texture, and the checkerboard pass leaves it grey, so it is
    // set back to white.
    glColor4f(1, 1, 1, 1);
    for (int32_t i = 0; i < quads; ++i) {
        const float* v = m_quadVertices.get() + size_t(i) * 8;
        const float* t = m_quadTexCoords.get() + size_t(i) * 8;
        // A texture cannot be bound between glBegin and glEnd, so each tile gets its own pair.
        glBindTexture(GL_TEXTURE_2D, m_drawList[size_t(i)]);
        glBegin(GL_QUADS);
        for (int k = 0; k < 4; ++k) {
            glTexCoord2f(t[k * 2], t[k * 2 + 1]);
            glVertex2f(v[k * 2], v[k * 2 + 1]);
        }
        glEnd();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
