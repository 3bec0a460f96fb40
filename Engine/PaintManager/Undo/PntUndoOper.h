#pragma once
// The paint undo records: one reference-counted PntUndoOper for every undoable change the painting core
// makes to a document's layer stacks. A record captures what it needs when it is built, enters the paint
// undo database (PaintManager/PntUndoDatabase.h) and from then on answers undo, redo, size and archive
// requests by its handle. Records restore state by reinstalling the objects they hold (images shared
// copy-on-write, stack snapshots, shapes), never by copying pixels back.
//
// Class tree (class tag in quotes; every constructor of the chain appends its tag):
//   PntUndoOper "KvdOper"
//     PntUndoLS "KvdLS"                   one stack of one slot
//       PntUndoLayer "KvdLayer"           one layer of it
//         PntUndoLayerStack "KvdLayerStack"   the whole stack swapped (snapshot or swap form)
//       PntUndoQuarterTurn "KvdQuarterTurn"     a quarter turn of the stack, undone by the opposite turn
//         PntUndoLayerAdd "KvdLayerAdd"       one layer added at the top level
//         PntUndoStroke "KvdStroke"           the pixels of one layer
//         PntUndoShapeAdd "KvdShapeAdd", PntUndoShapeDelete "KvdShapeDelete"
//       PntUndoLayersImageChange "KvdLayerTrans"   images and positions of several layers
//     PntUndoShapeArray "KvdShapeArray"
//       PntUndoShapeArrayDelete "KvdShapeArrayDelete"
//     PntUndoCombo "KvdCombo"             parts undone first to last, redone last to first
//
// The quarter turn is the one record that restores by recomputing: a turn moves pixels without changing
// them, so the opposite turn gives them back exactly and the record needs no second copy of a document.
//
// Main thread only; reference counts are plain counters.

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "Base/IdList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"

class ilImage;
class ilSmartImage;
class Layer;
class LayerStack;
class PaintManager;
class PntUndoDatabase;
class Shape;

class PntUndoOper : public om::ReferenceCount, public IdList {
public:
    // name: the type id ("KvdStroke", "KvdLayerStack", ...). Takes the next handle of the process.
    explicit PntUndoOper(const char* name);
    ~PntUndoOper() override;
    PntUndoOper(const PntUndoOper&) = delete;
    PntUndoOper& operator=(const PntUndoOper&) = delete;

    // Undo and redo set *refresh when they changed what the canvas shows; they do not redraw.
    virtual void Undo(bool* refresh);
    virtual void Redo(bool* refresh);
    // The record's own object size plus HeldSize: what the host's history counts against its limit.
    virtual std::int64_t SizeOf();
    virtual std::int64_t HeldSize();
    // Runs at most once, right before the database releases the record as its oldest entry.
    virtual void Archive(PntUndoDatabase* database);
    virtual void Dump();
    virtual omString::IString GetName();
    // This record (retained) when it concerns the same target as other, else null.
    virtual om::RefPtr<PntUndoOper> Match(om::RefPtr<PntUndoOper> other);
    // Walks the candidate's tags: for each one equal to this record's name, the candidate's Match with
    // this record; the first non-null answer, or null.
    virtual om::RefPtr<PntUndoOper> FindRelated(om::RefPtr<PntUndoOper> candidate);

    int GetUndoHandle() const { return undoHandle; }
    bool HasTag(const char* tag) const { return contains(tag); }
    // The handle the next record will take.
    static int NextUndoHandle();

protected:
    // The size of the most derived object; each concrete class answers sizeof itself.
    virtual std::int64_t ObjectSize() const;

    int undoHandle = 0;
};

// A record about one stack in one slot.
class PntUndoLS : public PntUndoOper {
public:
    // A stack index of -2 becomes the manager's current stack index.
    PntUndoLS(PaintManager* manager, int32_t stackIndex, LayerStack* stack, const char* name);
    ~PntUndoLS() override;

    std::int64_t HeldSize() override;
    // Same slot as other (which must be a stack record).
    om::RefPtr<PntUndoOper> Match(om::RefPtr<PntUndoOper> other) override;

    PaintManager* GetPaintManager() const { return paintManager; }
    int32_t GetStackIndex() const { return stackIndex; }
    LayerStack* GetLayerStack() const { return layerStack.get(); }

protected:
    std::int64_t ObjectSize() const override;

    PaintManager* paintManager = nullptr;
    int32_t stackIndex = -1;
    om::RefPtr<LayerStack> layerStack;
};

// A record about one layer of that stack. The layer index (groups included) becomes the layer's handle;
// -2 names the stack's current layer.
class PntUndoLayer : public PntUndoLS {
public:
    PntUndoLayer(PaintManager* manager, int32_t stackIndex, int32_t layerIndex, LayerStack* stack, Layer* layer,
                 const char* name);
    ~PntUndoLayer() override;

    std::int64_t HeldSize() override;
    // Same slot and the same layer handle.
    om::RefPtr<PntUndoOper> Match(om::RefPtr<PntUndoOper> other) override;

    int64_t GetLayerHandle() const { return layerHandle; }
    Layer* GetLayer() const { return layer.get(); }

protected:
    std::int64_t ObjectSize() const override;

    int64_t layerHandle = -1;
    om::RefPtr<Layer> layer;
};

// A quarter turn of every layer of a stack, undone by the opposite turn and redone by the same turn again:
// the record keeps only the layers' positions and the canvas origin before and after, no pixels. Taken
// where the opposite turn gives the layers back exactly (TurnsBackExactly); a stack snapshot otherwise.
class PntUndoQuarterTurn : public PntUndoLS {
public:
    // Built right before the turn: reads the positions and the origin before it.
    PntUndoQuarterTurn(PaintManager* manager, int32_t stackIndex, LayerStack* stack, bool direction);
    ~PntUndoQuarterTurn() override;

    // Plain pixel layers only: no shape layer (its shapes stay where they are), no stencil for the turn to
    // apply, no layer in an interactive transform, and the stack out of proxy mode.
    static bool TurnsBackExactly(LayerStack* stack);
    // Right after the turn: the positions and the origin it left.
    void CaptureAfter();

    // Both do nothing once another stack object sits in the slot.
    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    bool IsUndone() const { return undone; }
    // Told the fraction done after each layer of an undo or redo, as the turn itself reports it; null
    // for none.
    using Progress = void (*)(void* context, float fraction);
    void SetProgress(Progress report, void* context) {
        progress = report;
        progressContext = context;
    }

protected:
    std::int64_t ObjectSize() const override;

private:
    struct Placed {
        om::RefPtr<Layer> layer;
        float beforeX = 0, beforeY = 0, afterX = 0, afterY = 0;
    };
    void TurnAndPlace(bool forward, bool* refresh);

    bool direction = true;
    std::vector<Placed> placed;  // every layer, groups included, in stack order
    int32_t originBefore[2] = {0, 0};
    int32_t originAfter[2] = {0, 0};
    bool undone = false;
    Progress progress = nullptr;
    void* progressContext = nullptr;
};

// A whole stack swapped for another. Snapshot form: the held stack is the state before the change; a copy
// of it is installed in the slot (and kept as the redo stack) for the change to edit. Swap form: the held
// and the redo stack are the given stack (the state after the change) and the alternate slot holds the
// state before it.
class PntUndoLayerStack : public PntUndoLayer {
public:
    // Snapshot form.
    PntUndoLayerStack(PaintManager* manager, int32_t stackIndex, int32_t layerIndex, LayerStack* stack,
                      Layer* layer, const char* name);
    // Swap form.
    PntUndoLayerStack(PaintManager* manager, int32_t stackIndex, int32_t layerIndex, LayerStack* stack,
                      Layer* layer, int32_t alternateSlot, const char* name);
    // Done with an alternate slot: the stack in that slot is deleted (nothing can bring it back).
    ~PntUndoLayerStack() override;

    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    std::int64_t HeldSize() override;
    void Archive(PntUndoDatabase* database) override;

    LayerStack* GetRedoStack() const { return redoStack.get(); }
    int32_t GetAlternateSlot() const { return alternateSlot; }
    bool IsUndone() const { return undone; }
    // The change emptied the slot (the stack was deleted): redo empties it again instead of installing
    // the copy.
    void SetRedoEmptiesSlot(bool on) { redoEmptiesSlot = on; }

protected:
    std::int64_t ObjectSize() const override;

    om::RefPtr<LayerStack> redoStack;
    int32_t alternateSlot = -1;
    bool undone = false;
    bool redoEmptiesSlot = false;
};

// The pixels of one layer. The capture installs two new smart images whose sources are the layer's images
// at capture (the reference images), so the change paints into pages of its own; undo reinstalls the
// reference images, redo the new ones.
class PntUndoStroke : public PntUndoLayer {
public:
    PntUndoStroke(PaintManager* manager, int32_t stackIndex, int32_t layerIndex, LayerStack* stack, Layer* layer,
                  ilImage* colorImage, ilImage* stencilImage, const char* name);
    ~PntUndoStroke() override;

    // Records come from a pool of their own: a long history packs them densely, and dropping it hands
    // them back without the heap merging each with its neighbours. The pool keeps its chunks for later
    // records.
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size) noexcept;

    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    // The bytes of the pages the two new images hold (a page shared by n images counted at 1/n).
    std::int64_t HeldSize() override;
    // Folds this record's images into the next stroke record on the same layer: that record's images take
    // this one's reference images as their sources, with this record's pages pushed into them. Once folded
    // the record holds no image, and undo and redo do nothing.
    void Archive(PntUndoDatabase* database) override;
    // Archive of a stroke that is a part of the entry handle (a combination): the successor is searched
    // after that entry, which is the one being archived.
    void ArchiveInEntry(PntUndoDatabase* database, int entryHandle);
    // Archive when the whole history goes (every record archives, oldest first, then all are released):
    // after this record's fold, the run of strokes on the same layer that follows folds in one pass where
    // its images allow it, ending exactly as their archives one by one would.
    // at: this record's entry in the database.
    void ArchiveWithRun(PntUndoDatabase* database, std::list<om::RefPtr<PntUndoOper>>::const_iterator at);

    ilSmartImage* GetReferenceColorImage() const { return referenceColor.get(); }
    ilSmartImage* GetReferenceStencilImage() const { return referenceStencil.get(); }
    ilSmartImage* GetNewColorImage() const { return newColor.get(); }
    ilSmartImage* GetNewStencilImage() const { return newStencil.get(); }
    bool IsUndone() const { return undone; }

    // Whether a new stroke record takes over the stencil image of the stroke before it when that stroke
    // never wrote it (on by default). Off, every record makes a stencil image of its own: tests compare
    // the two.
    static inline bool passUnwrittenStencil = true;

protected:
    std::int64_t ObjectSize() const override;
    // Takes the stencil image of the list's newest entry when it is a stroke of this layer that never
    // wrote it: that record keeps its stencil as it was (before and after alike) and this one stands
    // where it stood. True when taken.
    bool TakeUnwrittenStencil(ilImage* stencilImage);
    // The stencil the layer shows before and after the change: with no stencil image of its own the record
    // changed none, and both are the image it started from.
    ilImage* StencilBefore();
    ilImage* StencilAfter();
    // The common target check: the images and position go into the layer when the slot still holds the
    // record's stack; false otherwise.
    bool Apply(ilImage* color, ilImage* stencil, float x, float y, bool initial);
    // The stroke record this one folds into: the first related entry after the entry with the handle
    // (this record's own, or the combination holding it), when that is a stroke; *foundEntry receives the
    // handle of the entry that holds it.
    PntUndoStroke* NextStroke(PntUndoDatabase* database, int entryHandle, int* foundEntry = nullptr);
    // Folds into the record NextStroke finds and tells the database which entry grew.
    void FoldIntoNext(PntUndoDatabase* database, int entryHandle);
    // The fold of Archive into the successor found (nothing when null).
    void FoldInto(PntUndoStroke* successor);
    // The same from this record's own entry at, found: the entry that holds the answer (end when none).
    template <class Iterator>
    PntUndoStroke* NextStrokeAfter(Iterator at, Iterator end, Iterator& found);

    om::RefPtr<ilSmartImage> referenceColor;
    om::RefPtr<ilSmartImage> referenceStencil;
    om::RefPtr<ilSmartImage> newColor;
    om::RefPtr<ilSmartImage> newStencil;
    float beforeX = 0, beforeY = 0;
    float afterX = 0, afterY = 0;
    bool undone = false;
    bool archived = false;
    bool runRefused = false;  // a one-pass fold of the run it belongs to was found not to apply
};

// A shape added to or removed from a shape layer; the undo of one is the redo of the other.
class PntUndoShapeAdd : public PntUndoLayer {
public:
    // position: of the shape in its layer, counted from 1.
    PntUndoShapeAdd(PaintManager* manager, int32_t stackIndex, int32_t layerIndex, LayerStack* stack,
                    Layer* shapeLayer, int32_t position, Shape* shape, const char* name);
    ~PntUndoShapeAdd() override;

    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    std::int64_t HeldSize() override;
    void Archive(PntUndoDatabase* database) override;

    Shape* GetShape() const { return shape.get(); }
    int32_t GetShapePosition() const { return shapePosition; }

protected:
    std::int64_t ObjectSize() const override;

    int32_t shapePosition = 0;
    om::RefPtr<Shape> shape;
};

class PntUndoShapeDelete : public PntUndoLayer {
public:
    PntUndoShapeDelete(PaintManager* manager, int32_t stackIndex, int32_t layerIndex, LayerStack* stack,
                       Layer* shapeLayer, int32_t position, Shape* shape, const char* name);
    ~PntUndoShapeDelete() override;

    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    std::int64_t HeldSize() override;
    void Archive(PntUndoDatabase* database) override;

    Shape* GetShape() const { return shape.get(); }
    int32_t GetShapePosition() const { return shapePosition; }

protected:
    std::int64_t ObjectSize() const override;

    int32_t shapePosition = 0;
    om::RefPtr<Shape> shape;
};

// Shapes of any shape layers of any stacks, one record each.
class PntUndoShapeArray : public PntUndoOper {
public:
    struct ShapeRecord {
        int32_t shapeHandle = 0;
        int32_t stackIndex = -1;
        int32_t layerIndex = -1;  // groups included
        om::RefPtr<LayerStack> stack;
        om::RefPtr<Layer> layer;
        int32_t shapePosition = 0;  // counted from 1
        om::RefPtr<Shape> shape;

        ShapeRecord();
        ~ShapeRecord();
        ShapeRecord(const ShapeRecord&);
        ShapeRecord& operator=(const ShapeRecord&);
    };

    // Each handle is looked up in the manager's stacks; one that no stack holds leaves an empty record.
    PntUndoShapeArray(PaintManager* manager, const int32_t* shapeHandles, int32_t count, const char* name);
    ~PntUndoShapeArray() override;

    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    std::int64_t HeldSize() override;
    void Archive(PntUndoDatabase* database) override;
    // The same records, field for field, pairwise in order.
    om::RefPtr<PntUndoOper> Match(om::RefPtr<PntUndoOper> other) override;

    const std::vector<ShapeRecord>& GetShapeRecords() const { return shapeRecords; }

protected:
    std::int64_t ObjectSize() const override;

    PaintManager* paintManager = nullptr;
    std::vector<ShapeRecord> shapeRecords;
};

// Built before the shapes are deleted: undo puts them back, redo removes them again, each time redrawing
// the stacks it touched (the refresh flag is left alone).
class PntUndoShapeArrayDelete : public PntUndoShapeArray {
public:
    PntUndoShapeArrayDelete(PaintManager* manager, const int32_t* shapeHandles, int32_t count, const char* name);
    ~PntUndoShapeArrayDelete() override;

    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    void Archive(PntUndoDatabase* database) override;

protected:
    std::int64_t ObjectSize() const override;
    // Inserts (undo) or removes (redo) every recorded shape when the host lets every stack change.
    void Swap(bool insert);
};

// The images and positions of several layers of one stack (layer transforms and warps).
class PntUndoLayersImageChange : public PntUndoLS {
public:
    struct LayerRecord {
        int64_t layerHandle = -1;
        om::RefPtr<ilSmartImage> beforeColor;
        om::RefPtr<ilSmartImage> beforeStencil;
        float beforeX = 0, beforeY = 0;
        om::RefPtr<ilSmartImage> newColor;
        om::RefPtr<ilSmartImage> newStencil;
        float afterX = 0, afterY = 0;

        LayerRecord();
        ~LayerRecord();
        LayerRecord(const LayerRecord&);
        LayerRecord& operator=(const LayerRecord&);
    };

    // layerIndices: count indices into the stack (groups included); an index without a layer leaves an
    // empty record.
    PntUndoLayersImageChange(PaintManager* manager, int32_t stackIndex, LayerStack* stack, int32_t count,
                             const int32_t* layerIndices, const char* name);
    ~PntUndoLayersImageChange() override;

    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;

    const std::vector<LayerRecord>& GetLayerRecords() const { return layerRecords; }
    bool IsUndone() const { return undone; }

protected:
    std::int64_t ObjectSize() const override;
    void Install(bool before);

    std::vector<LayerRecord> layerRecords;
    bool undone = false;
};

// Several records undone and redone as one. Combinations do not nest.
class PntUndoCombo : public PntUndoOper {
public:
    // Up to five parts in argument order (null ones skipped); the two flags are unused.
    PntUndoCombo(om::RefPtr<PntUndoOper> part1, om::RefPtr<PntUndoOper> part2, om::RefPtr<PntUndoOper> part3,
                 om::RefPtr<PntUndoOper> part4, om::RefPtr<PntUndoOper> part5, bool flag1, bool flag2,
                 const char* name);
    ~PntUndoCombo() override;

    // Appends the part and its name to the tags; null parts and combinations are skipped.
    void AddPart(om::RefPtr<PntUndoOper> part);

    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    std::int64_t HeldSize() override;
    void Archive(PntUndoDatabase* database) override;
    // "Combined [" the part names separated by ", " "]".
    omString::IString GetName() override;
    // The first part that other finds related, matched with other.
    om::RefPtr<PntUndoOper> Match(om::RefPtr<PntUndoOper> other) override;

    const std::vector<om::RefPtr<PntUndoOper>>& GetParts() const { return parts; }

protected:
    std::int64_t ObjectSize() const override;

    std::vector<om::RefPtr<PntUndoOper>> parts;
};

// A layer added at the top level of one stack, taken out and put back in place. Undo unlinks the layer and
// makes the layer that was current before the add current again; redo links the same layer object back
// above the layer it was added over. The record costs what the add touched: a stack snapshot would copy
// every layer of the stack at every add.
class PntUndoLayerAdd : public PntUndoLayer {
public:
    // Built right before the add: the stack and its current layer then.
    PntUndoLayerAdd(PaintManager* manager, int32_t stackIndex, LayerStack* stack, const char* name);
    ~PntUndoLayerAdd() override;

    // Right after the add: the layer it made at index (groups included), or null when it made none; undo
    // and redo then only reinstall the stack.
    void SetAddedLayer(Layer* layer, int32_t index);

    void Undo(bool* refresh) override;
    void Redo(bool* refresh) override;
    std::int64_t HeldSize() override;

    Layer* GetAddedLayer() const { return added.get(); }
    bool IsUndone() const { return undone; }

protected:
    std::int64_t ObjectSize() const override;

    om::RefPtr<Layer> added;
    om::RefPtr<Layer> below;  // the layer the added one lies on, null at the bottom
    int32_t addedIndex = 0;
    bool undone = false;
};
