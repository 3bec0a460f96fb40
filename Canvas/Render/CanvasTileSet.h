#pragma once
// The composited canvas on the graphics card as a grid of 512 x 512 RGBA textures. Each tile carries a
// border of duplicated neighbour pixels so that linear filtering shows no seams: with border b, tile
// (c, r) holds canvas pixels [c m - b, c m + m + b) x [r m - b, r m + m + b), m = 512 - 2b, and canvas
// pixel (x, y) is its texel (x - c m + b, y - r m + b). One process-wide set; every operation needs the
// shared GL context current. Drawing allocates nothing: the per-draw lists live in the object.

#include <cstdint>
#include <memory>

class ilImage;

class TpCanvasTileSet {
public:
    static constexpr int32_t kTileSize = 512;
    static constexpr int32_t kMaxTiles = 4096;

    static TpCanvasTileSet& instance();
    // Deletes the created textures (the context must be current); the counts become 0.
    static void destroyInstance();

    // Sizes the grid for a canvas, creating the missing textures and clearing every existing one.
    void resize(int32_t width, int32_t height, int32_t border);
    // Copies a region of a 4-channel 8-bit in-memory image into every tile that shows it (the region is
    // grown by 2 x border on each side, cut to the image).
    void upload(int32_t x, int32_t y, int32_t width, int32_t height, ilImage* image, int32_t sourceX,
                int32_t sourceY);
    // Draws the tiles covering the rectangle with the current modelview matrix; with checkerboard the
    // canvas is blended over an 8-pixel window-aligned checkerboard, else copied opaque.
    void draw(int32_t x, int32_t y, int32_t width, int32_t height, bool checkerboard);

    int32_t canvasWidth() const { return m_canvasWidth; }
    int32_t canvasHeight() const { return m_canvasHeight; }
    int32_t border() const { return m_border; }
    int32_t columns() const { return m_columns; }
    int32_t rows() const { return m_rows; }
    uint32_t tileCount() const { return m_tileCount; }
    uint32_t texturesCreated() const { return m_texturesCreated; }
    // The texture of tile (column, row), 0 outside the grid.
    uint32_t texture(int32_t column, int32_t row) const;

    ~TpCanvasTileSet();

private:
    TpCanvasTileSet();
    void deleteTextures();

    uint32_t m_tileCount = 0;
    uint32_t m_texturesCreated = 0;
    std::unique_ptr<uint32_t[]> m_textures;
    std::unique_ptr<uint8_t[]> m_zeroBlock;
    std::unique_ptr<uint32_t[]> m_drawList;
    std::unique_ptr<float[]> m_quadVertices;
    std::unique_ptr<float[]> m_quadTexCoords;
    float m_magnificationFilter;
    int32_t m_canvasWidth = 0;
    int32_t m_canvasHeight = 0;
    int32_t m_border = 0;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
};
