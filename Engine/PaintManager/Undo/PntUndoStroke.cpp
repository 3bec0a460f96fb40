// The pixel records: a stroke record (one layer) and an image-change record (several layers). Both put new
// smart images over the layers' images, so the change writes pages of its own while everything it does
// not touch stays shared with the images as they were.
#include <cstdio>
#include <cstring>
#include <new>
#include <typeinfo>
#include <vector>

#include "Base/ObjectPool.h"
#include "Base/Tile.h"
#include "Image/Smart/SmartImage.h"
#include "Image/Smart/SmartImagePage.h"
#include "Image/Smart/SmartImagePageCache.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "PaintOps/PaintOps.h"

namespace {

om::RefPtr<ilSmartImage> smartOrNull(ilImage* image) {
    return om::RefPtr<ilSmartImage>(ilSmartImage::isSmartImage(image));
}

// A smart image over the layer's image, smart or not, so that undo puts back the very image the layer had
// (a layer whose image is no smart image must not lose its pixels to an empty one).
om::RefPtr<ilSmartImage> newImageOver(ilImage* source) {
    return om::RefPtr<ilSmartImage>(new ilSmartImage(source));
}

// The change the layer's image recorded is done once a new one starts over it: the older versions of the
// pages it changed keep only the pixels it changed, not whole copies.
void patchOlderPages(ilImage* image) {
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->patchSourcePages();
    }
}

// The bytes of the pages an image holds, in memory, swapped or patched, leaving out those it shares with its
// source image at the same place: a page read from further down the chain belongs to the link that
// wrote it. Summed over the records of one layer this gives the pages really held.
std::int64_t privatePageBytes(ilSmartImage* image) {
    if (image == nullptr) {
        return 0;
    }
    SmartImageLock lock;
    ilSmartImage* source = ilSmartImage::isSmartImage(image->getSourceImage());
    std::int64_t bytes = 0;
    for (SmartImagePageMap::Block* block = &image->pageMap.firstBlock; block != nullptr; block = block->next) {
        for (int32_t i = 0; i < 256; ++i) {
            SmartImagePage* page = block->pageSlots[i];
            const std::int64_t held = page != nullptr ? page->heldBytes() : 0;
            if (held == 0) {
                continue;
            }
            if (source != nullptr && page->refCount > 1) {
                if (source->pageMap.pageSeenAt(block->x + (i / 16) * 128, block->y + (i % 16) * 128) == page) {
                    continue;
                }
            }
            bytes += held;
        }
    }
    return bytes;
}

// The one smart image standing on image, or null when none or several do.
ilSmartImage* singleImageOver(ilSmartImage* image) {
    ilSmartImage* found = nullptr;
    for (ilSmartImage* derived : image->derivedImages) {
        if (derived == nullptr || derived->getSourceImage() != image) {
            continue;
        }
        if (found != nullptr) {
            return nullptr;
        }
        found = derived;
    }
    return found;
}

ilImage* sourceOf(ilSmartImage* image) {
    return image != nullptr ? image->getSourceImage() : nullptr;
}

// Points the stack's current paint operations at the layer's new target when the layer is current.
void retargetPaintOps(PaintManager& manager, LayerStack& stack, Layer& layer) {
    if (stack.currentLayer.get() != &layer || !stack.currentOps) {
        return;
    }
    const int32_t target = manager.GetPaintTarget();
    ilImage* image = target == 3 || target == 4 ? layer.stencilImage.get() : layer.colorImage.get();
    if (image != nullptr && stack.currentOps->target() != image) {
        stack.currentOps->attach_image(image, false, false);
    }
}

void invalidateLayer(LayerStack& stack, Layer& layer) {
    stack.InvalidateLayerImage(&layer);
}

// Folds the older image c into its successor n: c's pages go into c's source, which becomes n's source.
void collapseInto(ilSmartImage* c, ilSmartImage* n, const char* invalid, const char* missingSeed,
                  const char* broken, const char* cannot) {
    if (c == nullptr || n == nullptr) {
        std::printf("%s", invalid);
        return;
    }
    if (ilSmartImage::isSmartImage(c->getSourceImage()) == nullptr) {
        std::printf("%s", missingSeed);
    }
    if (n->getSourceImage() != c) {
        // Only this record's reference goes: c's pixels may still be read by a layer or a snapshot.
        std::printf("%s", broken);
        return;
    }
    if (!n->bypassSource()) {
        std::printf("%s", cannot);
    }
}

}  // namespace

// ---- PntUndoStroke -------------------------------------------------------------------------------------

PntUndoStroke::PntUndoStroke(PaintManager* manager, int32_t index, int32_t layerIndex, LayerStack* stack,
                             Layer* layerObject, ilImage* colorImage, ilImage* stencilImage, const char* name)
    : PntUndoLayer(manager, index, layerIndex, stack, layerObject, name),
      referenceColor(smartOrNull(colorImage)),
      referenceStencil(smartOrNull(stencilImage)) {
    add("KvdStroke");
    patchOlderPages(colorImage);
    newColor = newImageOver(colorImage);
    if (!TakeUnwrittenStencil(stencilImage)) {
        patchOlderPages(stencilImage);
        newStencil = newImageOver(stencilImage);
    }
    if (layer) {
        layer->GetPositionF(beforeX, beforeY);
    }
    // The layer keeps its exact position: starting a change must not move it.
    Apply(newColor.get(), newStencil.get(), beforeX, beforeY, true);
    undone = false;
}

PntUndoStroke::~PntUndoStroke() = default;

namespace {

// Whether image, standing on source, shows exactly source's pixels and nothing else reads it: it holds no
// page (a write or a read through it would have put one in), has the same bounds, fill and pinning, and
// is held by its record, the layer, the new record (as the image it starts from) and the stack's stencil
// writer (when that is on it) alone.
bool unwrittenCopyOf(ilSmartImage* image, ilSmartImage* source, LayerStack* stack) {
    const int32_t writer = stack != nullptr && stack->auxOps && stack->auxOps->target() == image ? 1 : 0;
    if (image == nullptr || source == nullptr || image->getSourceImage() != source ||
        image->refCount.load(std::memory_order_relaxed) != 3 + writer) {
        return false;
    }
    if (image->boundsStale || source->boundsStale ||
        image->resampleState || image->fixedBoundsOn != source->fixedBoundsOn ||
        image->pageMap.fillValue != source->pageMap.fillValue || image->size.c != source->size.c ||
        std::memcmp(image->fill.data, source->fill.data, sizeof(image->fill.data)) != 0) {
        return false;
    }
    for (const ilSmartImage* derived : image->derivedImages) {
        if (derived != nullptr) {
            return false;
        }
    }
    if (!sameBox(image->dataBounds, source->dataBounds)) {
        return false;
    }
    // A page read through the image is the very page the source shows there; a written one is a copy.
    SmartImageLock lock;
    for (SmartImagePageMap::Block* block = &image->pageMap.firstBlock; block != nullptr; block = block->next) {
        for (int32_t i = block->usedFrom; i < block->usedTo; ++i) {
            const SmartImagePage* page = block->pageSlots[i];
            if (page != nullptr &&
                source->pageMap.pageSeenAt(block->x + (i / 16) * 128, block->y + (i % 16) * 128) != page) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool PntUndoStroke::TakeUnwrittenStencil(ilImage* stencilImage) {
    PntUndoList* list = GetPntUndoDatabase();
    ilSmartImage* stencil = ilSmartImage::isSmartImage(stencilImage);
    if (!passUnwrittenStencil || list == nullptr || list->GetEntries().empty() || stencil == nullptr || !layer) {
        return false;
    }
    PntUndoOper* last = list->GetEntries().back().get();
    if (last == nullptr || typeid(*last) != typeid(PntUndoStroke)) {
        return false;
    }
    auto* previous = static_cast<PntUndoStroke*>(last);
    if (previous->undone || previous->archived || previous->layer.get() != layer.get() ||
        previous->layerStack.get() != layerStack.get() || previous->stackIndex != stackIndex ||
        previous->newStencil.get() != stencil || layer->stencilImage.get() != stencilImage ||
        !unwrittenCopyOf(stencil, previous->referenceStencil.get(), layerStack.get())) {
        return false;
    }
    // That stroke changed no stencil pixel: its stencil before and after is the image it started from,
    // and dropping the history then has one stencil image fewer to fold and free for every such stroke.
    referenceStencil = previous->referenceStencil;
    newStencil = std::move(previous->newStencil);
    return true;
}

ilImage* PntUndoStroke::StencilBefore() {
    return newStencil ? sourceOf(newStencil.get()) : referenceStencil.get();
}

ilImage* PntUndoStroke::StencilAfter() {
    return newStencil ? newStencil.get() : referenceStencil.get();
}

namespace {

PCoreObjectPool& strokeRecordPool() {
    static PCoreObjectPool* pool = new PCoreObjectPool(sizeof(PntUndoStroke), 64);  // lives until the process ends
    return *pool;
}

}  // namespace

void* PntUndoStroke::operator new(std::size_t size) {
    if (size != sizeof(PntUndoStroke)) {
        return ::operator new(size);  // a derived class
    }
    if (void* record = strokeRecordPool().allocate()) {
        return record;
    }
    throw std::bad_alloc();
}

void PntUndoStroke::operator delete(void* record, std::size_t size) noexcept {
    if (size != sizeof(PntUndoStroke)) {
        ::operator delete(record, size);
        return;
    }
    strokeRecordPool().free(record);
}

bool PntUndoStroke::Apply(ilImage* color, ilImage* stencil, float x, float y, bool initial) {
    if (paintManager == nullptr || !layerStack || !layer) {
        return false;
    }
    int32_t slot = stackIndex;
    if (paintManager->ResolveLayerStack(slot) != layerStack.get()) {
        return false;  // the slot holds another stack since: this record no longer applies
    }
    LayerStack& stack = *layerStack;
    invalidateLayer(stack, *layer);
    layer->SetColorImage(color);
    layer->SetStencilImage(stencil);
    retargetPaintOps(*paintManager, stack, *layer);
    layer->SetPosition(x, y);
    paintManager->RestartCacheTimer();
    stack.MarkLayerChanged(layer, !initial);
    invalidateLayer(stack, *layer);
    return true;
}

void PntUndoStroke::Undo(bool* refresh) {
    if (archived) {
        return;  // the images went into the successor: nothing of this change is left to put back
    }
    if (layer) {
        layer->GetPositionF(afterX, afterY);
    }
    if (Apply(sourceOf(newColor.get()), StencilBefore(), beforeX, beforeY, false)) {
        paintManager->SetLayerImagesReplaced();
        *refresh = true;
    }
    undone = true;
}

void PntUndoStroke::Redo(bool* refresh) {
    if (archived) {
        return;
    }
    if (Apply(newColor.get(), StencilAfter(), afterX, afterY, false)) {
        paintManager->SetLayerImagesReplaced();
        *refresh = true;
    }
    undone = false;
}

std::int64_t PntUndoStroke::HeldSize() {
    return PntUndoLayer::HeldSize() + privatePageBytes(newColor.get()) + privatePageBytes(newStencil.get());
}

std::int64_t PntUndoStroke::ObjectSize() const {
    return sizeof(PntUndoStroke);
}

template <class Iterator>
PntUndoStroke* PntUndoStroke::NextStrokeAfter(Iterator at, Iterator end, Iterator& found) {
    om::RefPtr<PntUndoOper> related;
    for (++at; at != end; ++at) {
        PntUndoOper* candidate = at->get();
        if (candidate != nullptr && typeid(*candidate) == typeid(PntUndoStroke)) {
            // A plain stroke record, the common case of a long history: FindRelated's answer without its
            // casts and reference copies. Its tag is the last one added, so the search starts there.
            auto* stroke = static_cast<PntUndoStroke*>(candidate);
            const auto& tags = stroke->ids();
            bool tagged = false;
            for (size_t i = tags.size(); i-- > 0 && !tagged;) {
                tagged = std::strcmp(tags[i].text, name()) == 0;
            }
            if (tagged && stroke->stackIndex == stackIndex && stroke->layer && layer &&
                stroke->layer->handle == layer->handle) {
                found = at;
                return stroke;
            }
            continue;
        }
        related = FindRelated(*at);
        if (related) {
            break;
        }
    }
    found = at;
    // The list (or the combination in it) keeps the record alive.
    return dynamic_cast<PntUndoStroke*>(related.get());
}

PntUndoStroke* PntUndoStroke::NextStroke(PntUndoDatabase* database, int entryHandle, int* foundEntry) {
    const PntUndoDatabase::Entries& entries = database->GetEntries();
    auto it = database->FindEntry(entryHandle);
    if (it == entries.end()) {
        return nullptr;
    }
    PntUndoDatabase::Entries::const_iterator found;
    PntUndoStroke* next = NextStrokeAfter(it, entries.end(), found);
    if (foundEntry != nullptr && next != nullptr && found != entries.end()) {
        *foundEntry = (*found)->GetUndoHandle();
    }
    return next;
}

void PntUndoStroke::FoldIntoNext(PntUndoDatabase* database, int entryHandle) {
    int grown = 0;
    PntUndoStroke* next = NextStroke(database, entryHandle, &grown);
    FoldInto(next);
    if (next != nullptr && grown != 0) {
        database->NoteResized(grown);  // the successor now holds this record's pages
    }
}

void PntUndoStroke::Archive(PntUndoDatabase* database) {
    if (undone || archived || database == nullptr) {
        return;
    }
    FoldIntoNext(database, undoHandle);
}

void PntUndoStroke::ArchiveInEntry(PntUndoDatabase* database, int entryHandle) {
    if (undone || archived || database == nullptr) {
        return;
    }
    FoldIntoNext(database, entryHandle);
}

void PntUndoStroke::FoldInto(PntUndoStroke* successor) {
    if (successor == nullptr) {
        return;
    }
    // The images this change started from go first: the folded predecessor, kept alive by them alone,
    // would otherwise be handed every page the collapse below changes in the image they stand on.
    referenceColor.reset();
    referenceStencil.reset();
    collapseInto(newColor.get(), successor->newColor.get(), "DovezUdod:Undo:Invalid ilImage (1)\n",
                 "Invalid ilImage (missing seed image)\n", "DovezUdod:Undo:Broken ilImage Chain\n",
                 "DovezUdod:Undo:Can't collapse seed image!\n");
    if (newStencil && !successor->newStencil) {
        // The successor changed no stencil: its before and after is this record's stencil, and the image
        // made over it stands further on. This record's pages go down under that one, leaving what every
        // record shows as it is (the successor's image still reads the same pixels through its source).
        if (successor->referenceStencil.get() != newStencil.get()) {
            std::printf("Broken ilImage Chain\n");
        } else if (ilSmartImage* over = singleImageOver(newStencil.get())) {
            collapseInto(newStencil.get(), over, "Invalid ilImage (stencil)\n", "DovezUdod:Undo: Invalid ilImage\n",
                         "Broken ilImage Chain\n", "DovezUdod:Undo:Can't collapse seed image\n");
        }
    } else if (newStencil) {
        collapseInto(newStencil.get(), successor->newStencil.get(), "Invalid ilImage (stencil)\n",
                     "DovezUdod:Undo: Invalid ilImage\n", "Broken ilImage Chain\n",
                     "DovezUdod:Undo:Can't collapse seed image\n");
    }
    // Collapsed: the record lets go of its images now rather than when the history is dropped, so that
    // each folded image leaves its source's outputs at once and the next collapse walks no long list.
    archived = true;
    newColor.reset();
    newStencil.reset();
}

namespace {

// Whether a record's new image is held only by the record, by the next record as the image it started
// from, and by the next record's new image standing on it (as its source and as its input link, two
// references): four in all, and then nothing else sees it fold.
bool strokeImageHeldByRunOnly(const ilSmartImage* image, const ilSmartImage* nextReference) {
    return image != nullptr && nextReference == image && image->refCount.load(std::memory_order_relaxed) == 4;
}

// The image's own fields: those up to its first page block and those after it, which its release reads
// and writes.
void prefetchStrokeLinkHead(const ilSmartImage* image) {
    const char* from = reinterpret_cast<const char*>(image);
    const char* to = reinterpret_cast<const char*>(&image->pageMap.firstBlock.pageSlots[0]);
    for (const char* line = from; line < to; line += 64) {
        __builtin_prefetch(line, 1);
    }
    const char* tail = reinterpret_cast<const char*>(&image->pageMap.firstBlock.pageSlots[256]);
    for (const char* line = tail; line < from + sizeof(ilSmartImage); line += 64) {
        __builtin_prefetch(line, 1);
    }
}

// The slots of the first block the release walks, and the other blocks' heads (read once the head is in).
void prefetchStrokeLinkSlots(const ilSmartImage* image) {
    const SmartImagePageMap::Block& first = image->pageMap.firstBlock;
    for (int32_t i = first.usedFrom; i < first.usedTo; i += 8) {
        __builtin_prefetch(&first.pageSlots[i], 1);
    }
    if (first.next != nullptr) {
        __builtin_prefetch(first.next, 1);
    }
}

// Down the pages the first block's slots hold, once the level above is in: the pages and the image's own
// fill page (level 0), the patches of the pages (1), and the newer pages the patches hold (2), which the
// release of an older version drops in turn.
void prefetchStrokeLinkPages(const ilSmartImage* image, int32_t level) {
    const SmartImagePageMap& map = image->pageMap;
    const SmartImagePageMap::Block& first = map.firstBlock;
    for (int32_t i = first.usedFrom; i < first.usedTo; ++i) {
        const SmartImagePage* page = first.pageSlots[i];
        if (page == nullptr) {
            continue;
        }
        if (level == 0) {
            __builtin_prefetch(page, 1);
        } else if (level == 1) {
            if (page->patch != nullptr) {
                __builtin_prefetch(page->patch, 1);
            }
        } else if (const SmartImagePage* newer = SmartImagePage::patchedOver(page)) {
            __builtin_prefetch(newer, 1);
        }
    }
    if (level == 0 && map.ownFill != nullptr) {
        __builtin_prefetch(map.ownFill, 1);
    }
}

}  // namespace

void PntUndoStroke::ArchiveWithRun(PntUndoDatabase* database, PntUndoDatabase::Entries::const_iterator at) {
    if (undone || archived || database == nullptr) {
        return;
    }
    const bool folds = !runRefused && newColor;
    // What the fold crops the base to: the bounds of the images committed into it.
    const ilTile foldedColorBounds = folds ? newColor->dataBounds : ilTile{};
    const ilTile foldedStencilBounds = folds && newStencil ? newStencil->dataBounds : ilTile{};
    const bool hadStencil = bool(newStencil);
    // The successor is found once from this record's own entry: the run goes on from there.
    const PntUndoDatabase::Entries& entries = database->GetEntries();
    PntUndoStroke* first = NextStrokeAfter(at, entries.end(), at);
    FoldInto(first);
    if (!folds || !archived || first == nullptr) {
        return;
    }
    // The run folds either stencil images as it folds colour images, each record having one, or none,
    // no record of it having changed a stencil (each one's stencil is the one the run started from).
    const bool stencils = bool(first->newStencil);
    if (stencils && !hadStencil) {
        return;
    }
    // The records that fold next along this layer's chain, each into the one after it, planned as they
    // are found. A record inside a combination is no entry of its own and finds nothing to fold into.
    SmartImageChainFold colorFold, stencilFold;
    ilSmartImage* colorBase = nullptr;
    ilSmartImage* stencilBase = nullptr;
    std::vector<PntUndoStroke*> run;
    PntUndoStroke* after = nullptr;
    for (PntUndoStroke* record = first; record != nullptr && at->get() == record && !record->undone &&
                                        !record->archived && record->newColor && bool(record->newStencil) == stencils;) {
        PntUndoStroke* next = record->NextStrokeAfter(at, entries.end(), at);
        if (next == nullptr || !next->newColor || next->archived ||
            !strokeImageHeldByRunOnly(record->newColor.get(), next->referenceColor.get())) {
            break;
        }
        if (stencils ? !next->newStencil || !strokeImageHeldByRunOnly(record->newStencil.get(),
                                                                      next->referenceStencil.get())
                     : next->referenceStencil != record->referenceStencil || !record->referenceStencil) {
            break;
        }
        if (run.empty()) {
            // The first record's archive would let go of the images it started from before its fold: this
            // one's images, folded now, which otherwise stay copies of the base. A record without a stencil
            // image of its own still shows the one it started from.
            record->referenceColor.reset();
            colorBase = ilSmartImage::isSmartImage(record->newColor->getSourceImage());
            if (stencils) {
                record->referenceStencil.reset();
                stencilBase = ilSmartImage::isSmartImage(record->newStencil->getSourceImage());
            }
            if ((stencils && colorBase == stencilBase) ||
                !colorFold.begin(colorBase, foldedColorBounds, record->newColor.get()) ||
                (stencils && !stencilFold.begin(stencilBase, foldedStencilBounds, record->newStencil.get()))) {
                // The records of the chain fold one by one; trying again from each of them would cost the
                // base's check every time.
                for (PntUndoStroke* refused = record; refused != nullptr && !refused->runRefused;
                     refused = refused->NextStroke(database, refused->undoHandle)) {
                    refused->runRefused = true;
                }
                return;
            }
        }
        if (!colorFold.check(record->newColor.get(), next->newColor.get()) ||
            (stencils && !stencilFold.check(record->newStencil.get(), next->newStencil.get()))) {
            break;
        }
        colorFold.commit();
        if (stencils) {
            stencilFold.commit();
        }
        run.push_back(record);
        after = next;
        record = next;
    }
    if (run.empty()) {
        return;
    }
    om::RefPtr<ilSmartImage> holdColorBase(colorBase), holdStencilBase(stencilBase);
    colorFold.apply();
    if (stencils) {
        stencilFold.apply();
    }
    // The records end as their archives leave them; their images go newest first once the next image and
    // the last link stand on the base, so that releasing one never reaches down the chain.
    ilSmartImage* lastColor = run.back()->newColor.get();
    ilSmartImage* lastStencil = run.back()->newStencil.get();
    std::vector<om::RefPtr<ilSmartImage>> links;
    links.reserve(run.size() * (stencils ? 2 : 1));
    for (PntUndoStroke* record : run) {
        links.push_back(std::move(record->newColor));
        if (stencils) {
            links.push_back(std::move(record->newStencil));
        }
        record->referenceColor.reset();
        record->referenceStencil.reset();
        record->archived = true;
    }
    after->newColor->setSourceImage(colorBase);
    lastColor->setSourceImage(colorBase);
    if (stencils) {
        after->newStencil->setSourceImage(stencilBase);
        lastStencil->setSourceImage(stencilBase);
    }
    // Each release misses the cache on an image nothing touched for long: the ones a few steps ahead are
    // asked for early, so that their misses overlap the current one's work.
    constexpr size_t kStrokeReleaseAhead = 16;
    for (size_t i = links.size(); i-- > 0;) {
        if (i >= kStrokeReleaseAhead) {
            prefetchStrokeLinkHead(links[i - kStrokeReleaseAhead].get());
        }
        if (i >= kStrokeReleaseAhead * 3 / 4) {
            prefetchStrokeLinkSlots(links[i - kStrokeReleaseAhead * 3 / 4].get());
        }
        if (i >= kStrokeReleaseAhead / 2) {
            prefetchStrokeLinkPages(links[i - kStrokeReleaseAhead / 2].get(), 0);
        }
        if (i >= kStrokeReleaseAhead / 4) {
            prefetchStrokeLinkPages(links[i - kStrokeReleaseAhead / 4].get(), 1);
        }
        if (i >= kStrokeReleaseAhead / 8) {
            prefetchStrokeLinkPages(links[i - kStrokeReleaseAhead / 8].get(), 2);
        }
        links[i].reset();
    }
}

// ---- PntUndoLayersImageChange --------------------------------------------------------------------------

PntUndoLayersImageChange::LayerRecord::LayerRecord() = default;
PntUndoLayersImageChange::LayerRecord::~LayerRecord() = default;
PntUndoLayersImageChange::LayerRecord::LayerRecord(const LayerRecord&) = default;
PntUndoLayersImageChange::LayerRecord& PntUndoLayersImageChange::LayerRecord::operator=(const LayerRecord&) = default;

PntUndoLayersImageChange::PntUndoLayersImageChange(PaintManager* manager, int32_t index, LayerStack* stack,
                                                   int32_t count, const int32_t* layerIndices, const char* name)
    : PntUndoLS(manager, index, stack, name) {
    add("KvdLayerTrans");
    for (int32_t i = 0; stack != nullptr && layerIndices != nullptr && i < count; ++i) {
        LayerRecord record;
        const int64_t handle = stack->LayerHandleAt(layerIndices[i], true, 0);
        Layer* layer = handle != -1 ? stack->FindLayerByHandle(handle) : nullptr;
        if (layer != nullptr) {
            record.layerHandle = handle;
            record.beforeColor = smartOrNull(layer->colorImage.get());
            record.beforeStencil = smartOrNull(layer->stencilImage.get());
            record.newColor = newImageOver(layer->colorImage.get());
            record.newStencil = newImageOver(layer->stencilImage.get());
            layer->GetPositionF(record.beforeX, record.beforeY);
            record.afterX = record.beforeX;
            record.afterY = record.beforeY;
            layer->SetColorImage(record.newColor.get());
            if (manager != nullptr) {
                retargetPaintOps(*manager, *stack, *layer);
            }
        }
        layerRecords.push_back(std::move(record));
    }
    undone = false;
}

PntUndoLayersImageChange::~PntUndoLayersImageChange() = default;

std::int64_t PntUndoLayersImageChange::ObjectSize() const {
    return sizeof(PntUndoLayersImageChange);
}

void PntUndoLayersImageChange::Install(bool before) {
    if (!layerStack) {
        return;
    }
    LayerStack& stack = *layerStack;
    int32_t slot = stackIndex;
    const bool installed = paintManager != nullptr && paintManager->ResolveLayerStack(slot) == layerStack.get();
    for (LayerRecord& record : layerRecords) {
        Layer* layer = record.layerHandle != -1 ? stack.FindLayerByHandle(record.layerHandle) : nullptr;
        if (layer == nullptr) {
            continue;
        }
        invalidateLayer(stack, *layer);
        // The before images are the new images' sources: the layer's images at capture, smart or not.
        layer->SetColorImage(before ? sourceOf(record.newColor.get()) : record.newColor.get());
        layer->SetStencilImage(before ? sourceOf(record.newStencil.get()) : record.newStencil.get());
        layer->SetPosition(before ? record.beforeX : record.afterX, before ? record.beforeY : record.afterY);
        layer->DropCachedImages(true);
        if (!layer->IsGroup()) {
            layer->RebuildCachedImage(true);
        }
        if (installed) {
            retargetPaintOps(*paintManager, stack, *layer);
        }
        stack.MarkLayerChanged(om::RefPtr<Layer>(layer), false);
        invalidateLayer(stack, *layer);
        if (paintManager != nullptr) {
            paintManager->MarkLayerChanged(record.layerHandle, PaintManager::kCurrent);
        }
    }
    if (paintManager != nullptr) {
        paintManager->SetLayerImagesReplaced();
        paintManager->RestartCacheTimer();
    }
}

void PntUndoLayersImageChange::Undo(bool* refresh) {
    if (layerStack) {
        for (LayerRecord& record : layerRecords) {
            if (Layer* layer = record.layerHandle != -1 ? layerStack->FindLayerByHandle(record.layerHandle) : nullptr) {
                layer->GetPositionF(record.afterX, record.afterY);
            }
        }
    }
    Install(true);
    *refresh = true;
    undone = true;
}

void PntUndoLayersImageChange::Redo(bool* refresh) {
    Install(false);
    *refresh = true;
    undone = false;
}
