#pragma once
// The warp engine's interface and its mesh: four boundary edges become a regular mesh of canvas
// positions, each carrying the texture coordinate (position in the unwarped picture) it draws. Positions
// follow the quadrilateral bilinearly; texture coordinates are made perspective-correct for a convex
// quadrilateral, bent by the bias point, and drawn as triangles on worker threads.
//
// Coordinates are canvas pixels with y growing upward; row 0 of the mesh is the bottom edge.

#include <cstdint>
#include <map>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Image/Base/ImageTypes.h"

class ilImage;
class PolygonShader;
class WarpLayerAccess;
class WarpEngineBase;

// A snapshot of an engine for the steps of an open warp (the state before a drag and after it).
class WarpCommandState : public om::ReferenceCount {
public:
    // False when the engine cannot give its corners or its bias position.
    virtual bool capture(WarpEngineBase& engine) = 0;
    virtual bool apply(WarpEngineBase& engine) = 0;
};
class ResampleFilter;

// One warped layer: its pixels inside the source bounds before warping, at their canvas position, and
// the pixels of the last render inside the last target bounds.
class WarpLayerInfo : public om::ReferenceCount {
public:
    WarpLayerInfo() = default;
    ~WarpLayerInfo() override;
    ilImage* sourceCopy = nullptr;
    ilImage* warpedCopy = nullptr;
};

struct WarpPoint {
    float x = 0.0f, y = 0.0f;
};

// origin + t * direction, t in [0, 1].
struct WarpSegment {
    double x = 0.0, y = 0.0, dx = 0.0, dy = 0.0;
    void pointAt(double t, float out[2]) const {
        out[0] = float(x + t * dx);
        out[1] = float(y + t * dy);
    }
};

// The interface the warp manipulator talks to; operations default to doing nothing.
class WarpEngineBase {
public:
    WarpEngineBase() = default;
    virtual ~WarpEngineBase();

    // Takes over the references to both images (the handles are cleared) whatever it answers.
    virtual bool beginWarp(ilImage*& floatingImage, ilImage*& cutMask, const std::vector<int32_t>& layers,
                           float opacity, ilTile& bounds);
    WarpEngineBase(const WarpEngineBase&) = delete;
    WarpEngineBase& operator=(const WarpEngineBase&) = delete;

    virtual bool setBiasAt(WarpPoint, float& u, float& v, bool applyNow);
    virtual bool biasPosition(WarpPoint& out);
    virtual void setFilter(int kind, int supportX, int supportY);
    virtual bool prepareLayers();
    virtual bool renderWarp(ilTile& bounds);
    virtual bool finishWarp(bool commit);
    virtual bool refreshView();
    virtual void cancelWarp();
    virtual void commitWarp();
    virtual bool mapToCanvas(float u, float v, float out[2], bool useBase);
    virtual void dumpParameters();

    // Segment 0 left edge (bottom to top), 1 bottom (left to right), 2 right (bottom to top), 3 top.
    bool getCorners(float leftTop[2], float leftBottom[2], float rightBottom[2], float rightTop[2]) const;
    void setCorners(const float leftTop[2], const float leftBottom[2], const float rightBottom[2],
                    const float rightTop[2]);
    void setSourceBounds(const ilTile& box);
    const ilTile& sourceBounds() const { return sourceBounds_; }
    const ilTile& targetBounds() const { return targetBounds_; }
    void setPreviewMode(bool on);
    bool isPreviewMode() const { return previewMode_; }

    // The states around the current drag (counted; null allowed).
    void setBeforeState(WarpCommandState* state);
    void setAfterState(WarpCommandState* state);
    WarpCommandState* beforeState() const { return beforeState_.get(); }
    WarpCommandState* afterState() const { return afterState_.get(); }

    std::vector<WarpSegment> boundary;

protected:
    om::RefPtr<WarpCommandState> beforeState_, afterState_;
    ilTile sourceBounds_{0, 0, 0, 0, 0, 1};
    ilTile targetBounds_{0, 0, 0, 0, 0, 1};
    bool gridDirty_ = false;
    bool previewMode_ = false;
};

class WarpEngine : public WarpEngineBase {
public:
    WarpEngine() = default;
    ~WarpEngine() override;

    bool beginWarp(ilImage*& floatingImage, ilImage*& cutMask, const std::vector<int32_t>& layers, float opacity,
                   ilTile& bounds) override;
    void setFilter(int kind, int supportX, int supportY) override;
    bool prepareLayers() override;
    bool renderWarp(ilTile& bounds) override;
    bool finishWarp(bool commit) override;
    bool refreshView() override;
    void cancelWarp() override;
    void commitWarp() override;
    void dumpParameters() override;

    const std::map<int32_t, om::RefPtr<WarpLayerInfo>>& layers() const { return layers_; }
    // The engine's (index, record) pairs without references; and the engine's map replaced by the given
    // records, referenced (later renders write into them).
    void copyLayerMap(std::map<int32_t, WarpLayerInfo*>& out) const;
    void setLayerMap(const std::map<int32_t, WarpLayerInfo*>& map);
    int filterKind() const { return filterKind_; }

    bool setBiasAt(WarpPoint point, float& u, float& v, bool applyNow) override;
    bool biasPosition(WarpPoint& out) override;
    bool mapToCanvas(float u, float v, float out[2], bool useBase) override;

    void setCellSize(int size);
    int cellSize() const { return cellSize_; }
    WarpPoint bias() const { return bias_; }

    // Mesh operations: regenerate when dirty (true when it did), build with automatic counts for 0,
    // and the steps of a build.
    bool generateGrip();
    void buildMesh(int cellsAcross, int cellsUp);
    void sampleBoundary(int cellsAcross, int cellsUp);
    void fillCoons();
    bool isConvexQuad() const;
    void applyPerspective();
    void applyBias();
    ilTile meshBounds() const { return {targetBounds_.x, targetBounds_.y, 0, targetBounds_.nx, targetBounds_.ny, 1}; }
    bool locate(WarpPoint point, float& u, float& v, bool useBase) const;
    // Every mesh triangle through the shader, bands of cell rows on worker threads: the workers lent to
    // the image library when there are, else threads started for the draw. A mesh over fewer than
    // kMinThreadedPixels target pixels is drawn on the calling thread.
    void drawCoordTriangles(PolygonShader& shader) const;
    // Below this the hand-off of the bands costs more than drawing them (bench/PaintOps/Warp_bench.cpp).
    static constexpr int64_t kMinThreadedPixels = int64_t(1) << 13;

    int32_t columns() const { return columns_; }
    int32_t rows() const { return rows_; }
    const std::vector<WarpPoint>& gridPositions() const { return gridPositions_; }
    const std::vector<WarpPoint>& gridTexCoords() const { return gridTexCoords_; }
    const std::vector<WarpPoint>& gridBaseTexCoords() const { return gridBaseTexCoords_; }
    bool forceRender() const { return forceRender_; }

    // The cell-row bands [first, end) of a draw over rows mesh rows with count processors.
    static std::vector<std::pair<int32_t, int32_t>> triangleBands(int32_t rows, int count);

private:
    WarpPoint bias_{0.5f, 0.5f};
    std::vector<WarpPoint> gridPositions_, gridTexCoords_, gridBaseTexCoords_;
    int32_t columns_ = 0, rows_ = 0;
    int32_t cellSize_ = 4;
    bool forceRender_ = false;

    // Rendering and layer state.
    void writeLayerRegion(int32_t index, ilImage* image, const ilTile& pasteBox, const ilTile& clearBox);
    ResampleFilter* filter_ = nullptr;
    int filterKind_ = 0;
    int supportX_ = 4, supportY_ = 4;
    ilTile lastTargetBounds_{0, 0, 0, 0, 0, 1};
    ilTile floatingBounds_{0, 0, 0, 0, 0, 1};
    std::map<int32_t, om::RefPtr<WarpLayerInfo>> layers_;
    om::RefPtr<om::ReferenceCount> layersUndo_;
    bool savedUndoSuspended_ = false;
    bool undoSuspendedHere_ = false;
    bool open_ = false;  // between a successful begin and the commit or cancel

    // ---- floating selection ------------------------------------------------------------------------------
    bool beginFloating(ilImage* floatingImage, ilImage* cutMask, float opacity, std::vector<int32_t>& toWarp);
    void finishFloating(bool commit);
    bool begin(WarpLayerAccess& access, ilImage* floating, ilImage* mask, const std::vector<int32_t>& layers,
               float opacity, ilTile& bounds);
    ilImage* savedLayerImage_ = nullptr;  // the current layer before the selection was cut out of it
    std::vector<int64_t> clippingChain_;  // layers whose clipping-mask flag the warp switched off
    int32_t floatingIndex_ = -1;          // the floating layer, merged back into the layer below it on commit
    int64_t floatingGroup_ = -1;          // the temporary group of a layer-mask layer, dissolved at the end
};

// Makes the warp tool's engines.
class WarpEngineCreator : public om::ReferenceCount {
public:
    // A new engine owned by the caller; the arguments are not used by this creator.
    virtual WarpEngineBase* createEngine(ilImage* floatingImage, ilImage* cutMask, const std::vector<int32_t>& layers);
};
