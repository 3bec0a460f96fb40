// The paint undo: the database by handle (flush, archive, clear, refusals, unknown handles) and each
// record kind undone and redone through it against snapshots of the pixels and of the structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "PaintManagerTestHost.h"

namespace {

// The trace the Probe records write to: one letter for the event followed by the record's handle,
// so undoing and redoing record 5 and then releasing it leaves "u5r5~5". Tests compare it as exact
// text, which makes an extra call, a missing call or a wrong order fail in the same way.
std::string g_log;

// A record that only writes what is asked of it.
class Probe : public PntUndoOper {
public:
    explicit Probe(const char* name = "Probe") : PntUndoOper(name) {}
    // Logged when the last reference goes, not when the list drops the entry, so a test that keeps
    // its own RefPtr to a probe sees no "~" until it lets go.
    ~Probe() override { g_log += "~" + std::to_string(GetUndoHandle()); }
    // Undo asks for a refresh and Redo leaves the flag as it was. That difference lets a test see
    // that the list hands the caller's flag through to the record rather than setting it itself.
    void Undo(bool* refresh) override {
        g_log += "u" + std::to_string(GetUndoHandle());
        *refresh = true;
    }
    void Redo(bool*) override { g_log += "r" + std::to_string(GetUndoHandle()); }
    // The number after the slash is how many entries the database holds while the record archives:
    // "a5/2" says record 5 archived with two entries present, itself among them if it is still
    // listed. This is how the tests pin down that archiving comes before removal.
    void Archive(PntUndoDatabase* database) override {
        g_log += "a" + std::to_string(GetUndoHandle()) + "/" + std::to_string(database->GetCount());
    }
};

// The handle is fixed once the record is built, so a test that wants to predict it reads
// PntUndoOper::NextUndoHandle() before calling this.
om::RefPtr<PntUndoOper> probe(const char* name = "Probe") {
    return om::RefPtr<PntUndoOper>(new Probe(name));
}

// The answer onAdded gives to the list. With false, Add fails and the list must not keep the
// record; SetUp puts it back to true for the next test.
bool g_accept = true;
// Handles in the order the list reported them. A refused record is in here too, because onAdded
// stores the handle before it answers.
std::vector<int> g_added;

bool onAdded(int handle) {
    g_added.push_back(handle);
    return g_accept;
}

std::string utf8(const omString::IString& text) {
    return text.asUTF8();
}

// The pixels of an image over a box that spans several pages around the origin.
constexpr ilTile kBox{-64, -64, 0, 400, 300, 1};

// Reads the box into a tightly packed buffer of nx * ny * channels bytes, row after row, with one
// byte per channel. For kBox and a four-channel image that is 400 * 300 * 4 = 480000 bytes. Two
// results can be compared directly only when they come from the same box and channel count.
std::vector<uint8_t> pixels(ilImage* image, const ilTile& box = kBox) {
    std::vector<uint8_t> out(size_t(box.nx) * size_t(box.ny) * size_t(image->size.c));
    image->getTile(box.x, box.y, 0, box.nx, box.ny, 1, out.data(), box.x, box.y, 0, box.nx, box.ny, 1, nullptr);
    return out;
}

// The layer's colour pixels as the layer shows them now.
std::vector<uint8_t> pixels(Layer* layer) {
    return pixels(layer->colorImage.get());
}

// Writes into whatever image the layer holds at the moment of the call. Taking a stroke record
// swaps that image for a new one, so a stroke has to be painted after its record is taken; painted
// before, it would land in the image that undo goes back to. The coordinates are the image's own.
void paint(Layer* layer, int32_t x, int32_t y, int32_t w, int32_t h, std::vector<uint8_t> rgba) {
    layer->colorImage->fillTile(x, y, 0, w, h, 1, rgba.data(), nullptr, nullptr);
}

// The new layer becomes the stack's current layer, which is how callers get hold of it. The sixth
// argument is the one ShapeUndoTest turns on to receive a ShapeLayer instead.
int32_t addPaintLayer(LayerStack& stack) {
    return stack.AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
}

// The buffer of one page of a four-channel image: 128 * 128 * 4 = 65536 bytes. The size tests
// count in these.
constexpr std::int64_t kPageBytes = 128 * 128 * 4;

// A stack with two painted layers and a list of its own installed as the global one. Index 1 is
// bottom and index 2 is top, and top is the current layer when a test starts. The painting done
// here takes no record, so a test begins with an empty list and can count its entries from zero.
class PaintUndoTest : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_added.clear();
        g_accept = true;
        // The list is a process-wide pointer, so the earlier one is kept and put back in TearDown.
        // The fixture's list goes in before the stack is made, so that what the manager records
        // from here on reaches this list and onAdded.
        saved = installedPntUndoList;
        installedPntUndoList = &list;
        slot = pm.CreateLayerStack(nullptr);
        stack = pm.GetLayerStack(slot);
        addPaintLayer(*stack);
        bottom = stack->currentLayer.get();
        addPaintLayer(*stack);
        top = stack->currentLayer.get();
        paint(bottom, 0, 0, 200, 100, {10, 20, 30, 255});
        paint(top, 50, 50, 100, 100, {200, 0, 0, 255});
    }
    void TearDown() override {
        // Emptied while it is still the installed list and while the host and the stack exist,
        // because dropping records archives them, and that works on the layers' images.
        list.Clear();
        installedPntUndoList = saved;
    }

    // Keeps two answers apart: the EXPECT checks that the handle was found, and the returned value
    // is whether the record asked for a redraw. A record that is found but has nothing to do
    // therefore gives false here without failing the helper.
    bool undo(int handle) {
        bool refresh = false;
        EXPECT_TRUE(list.UndoByHandle(handle, &refresh));
        return refresh;
    }
    bool redo(int handle) {
        bool refresh = false;
        EXPECT_TRUE(list.RedoByHandle(handle, &refresh));
        return refresh;
    }
    // The handle the list reported last, or 0 before the first report. It follows the calls of
    // onAdded only, so a record taken without being added does not change it.
    int lastHandle() const { return g_added.empty() ? 0 : g_added.back(); }

    // Declared ahead of the list on purpose or not, the order matters: members are destroyed in
    // reverse, so the list and the records it may still hold go before the host does.
    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    PntUndoList list{&onAdded};
    PntUndoList* saved = nullptr;
    int32_t slot = -1;
    LayerStack* stack = nullptr;
    Layer* bottom = nullptr;
    Layer* top = nullptr;
};

// ---- the database -------------------------------------------------------------------------------------

TEST_F(PaintUndoTest, UnknownHandlesGiveNeutralAnswersAndChangeNothing) {
    EXPECT_TRUE(list.FlushUndoDatabase(12345, true));  // an empty list
    ASSERT_TRUE(list.Add(probe()));
    const int known = lastHandle();
    bool refresh = false;
    EXPECT_FALSE(list.UndoByHandle(known + 1000, &refresh));
    EXPECT_FALSE(list.RedoByHandle(known + 1000, &refresh));
    EXPECT_FALSE(refresh);
    EXPECT_EQ(list.SizeOf(known + 1000), 0);
    EXPECT_FALSE(list.FindByHandle(known + 1000));
    // With an entry present an unknown handle is answered with false, whereas the empty list above
    // answered true to the same kind of request. Callers cannot read true as "this handle was
    // there".
    EXPECT_FALSE(list.FlushUndoDatabase(known + 1000, true));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(g_log, "");
    EXPECT_GT(list.SizeOf(known), 0);
    // The probe sets the refresh flag on undo and leaves it alone on redo, so true here and false
    // on the next line show the flag arriving unchanged.
    EXPECT_TRUE(undo(known));
    EXPECT_FALSE(redo(known));
    EXPECT_EQ(g_log, "u" + std::to_string(known) + "r" + std::to_string(known));
}

TEST_F(PaintUndoTest, OnlyTheOldestEntryArchivesWhenFlushed) {
    // Read before the probes are built, since it gives the number the next record will receive.
    // The three records then carry first, first + 1 and first + 2.
    const int first = PntUndoOper::NextUndoHandle();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(list.Add(probe()));
    }
    EXPECT_EQ(g_added, (std::vector<int>{first, first + 1, first + 2}));
    const std::string a = std::to_string(first), b = std::to_string(first + 1), c = std::to_string(first + 2);

    EXPECT_TRUE(list.FlushUndoDatabase(first + 1, true));  // not the oldest: released unarchived
    EXPECT_EQ(g_log, "~" + b);
    EXPECT_TRUE(list.FlushUndoDatabase(first, true));  // the oldest: archived once, in place, then released
    // With handles 7, 8 and 9 the log now reads "~8a7/2~7". The count is 2 because 8 has left
    // already while 7 is still listed during its own archiving, and the "~7" after it shows that
    // the release comes last.
    EXPECT_EQ(g_log, "~" + b + "a" + a + "/2~" + a);
    EXPECT_TRUE(list.FlushUndoDatabase(first + 2, false));  // oldest, archive not asked
    EXPECT_EQ(g_log, "~" + b + "a" + a + "/2~" + a + "~" + c);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(PaintUndoTest, ClearArchivesOldestFirstWithEveryEntryPresent) {
    EXPECT_TRUE(list.Clear());
    EXPECT_EQ(g_log, "");
    const int first = PntUndoOper::NextUndoHandle();
    ASSERT_TRUE(list.Add(probe()));
    ASSERT_TRUE(list.Add(probe()));
    EXPECT_TRUE(list.Clear());
    const std::string a = std::to_string(first), b = std::to_string(first + 1);
    // Both records report a count of 2, so the first one is still listed when the second archives.
    // A list that archived and removed entry by entry would give "/2" and then "/1". Strokes
    // depend on this, since archiving one looks for its successor among the later entries.
    const std::string archived = "a" + a + "/2a" + b + "/2";
    // Only the front of the log is compared. The releases that follow may come in either order.
    EXPECT_EQ(g_log.substr(0, archived.size()), archived);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.FindByHandle(first));
}

TEST_F(PaintUndoTest, ARecordTheHostRefusesIsReleasedAtOnce) {
    g_accept = false;
    const int handle = PntUndoOper::NextUndoHandle();
    // The record is a temporary, so nothing but the list could keep it alive. The "~" in the log
    // below therefore proves that the refusing path gave up its reference, and g_added shows that
    // the host was asked first.
    EXPECT_FALSE(list.Add(probe()));
    EXPECT_EQ(g_added, std::vector<int>{handle});
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(g_log, "~" + std::to_string(handle));

    PntUndoList quiet;  // no callback: accepted
    EXPECT_TRUE(quiet.Add(probe()));
    EXPECT_EQ(quiet.GetCount(), 1);
}

TEST_F(PaintUndoTest, TheGlobalListIsInstalledOnce) {
    // Cleared so that the install has something to do; with the fixture's list in place the call
    // would be the refused second install that is tested further down.
    installedPntUndoList = nullptr;
    ASSERT_TRUE(InstallPntUndoList(&onAdded));
    PntUndoList* installed = GetPntUndoDatabase();
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->GetAddCallback(), &onAdded);
    // The second install is refused as a whole: the list stays the same object and its callback is
    // not replaced by the null passed here.
    EXPECT_FALSE(InstallPntUndoList(nullptr));
    EXPECT_EQ(GetPntUndoDatabase(), installed);
    EXPECT_EQ(installed->GetAddCallback(), &onAdded);
    delete installed;
    // The installed list has just been deleted by the test, so the global pointer is directed to
    // the fixture's list again before anything else looks it up.
    installedPntUndoList = &list;
}

// ---- combinations -------------------------------------------------------------------------------------

TEST_F(PaintUndoTest, ACombinationUndoesFirstToLastAndRedoesLastToFirst) {
    om::RefPtr<PntUndoOper> a = probe("KvdLayerStack"), b = probe("KvdStroke");
    const std::string ha = std::to_string(a->GetUndoHandle()), hb = std::to_string(b->GetUndoHandle());
    // A combination offered as a part of another one. Its probe has to stay silent in the log at
    // the end of the test, which it does because the outer combination does not take it in.
    om::RefPtr<PntUndoCombo> inner(new PntUndoCombo(probe(), nullptr, nullptr, nullptr, nullptr, false, false, "KvdCombo"));
    om::RefPtr<PntUndoCombo> combo(new PntUndoCombo(a, nullptr, b, om::RefPtr<PntUndoOper>(inner.get()), nullptr,
                                                    false, false, "KvdCombo"));
    EXPECT_EQ(combo->GetParts().size(), 2u);  // null parts and combinations are left out
    EXPECT_EQ(utf8(combo->GetName()), "Combined [KvdLayerStack, KvdStroke]");
    // The combination answers for its own name, for the names of both parts and for "KvdOper",
    // which is not among the names passed in here. Code that searches by tag thus finds a
    // combination through what it contains.
    for (const char* tag : {"KvdOper", "KvdCombo", "KvdLayerStack", "KvdStroke"}) {
        EXPECT_TRUE(combo->HasTag(tag)) << tag;
    }
    om::RefPtr<PntUndoCombo> empty(new PntUndoCombo(nullptr, nullptr, nullptr, nullptr, nullptr, false, false, "KvdCombo"));
    EXPECT_EQ(utf8(empty->GetName()), "Combined []");

    const int handle = combo->GetUndoHandle();
    // The second RefPtr made from the raw pointer shares the record with the first, so the list
    // and the test both hold it and it can still be asked for its size after being added.
    ASSERT_TRUE(list.Add(om::RefPtr<PntUndoOper>(combo.get())));
    g_log.clear();
    EXPECT_TRUE(undo(handle));
    redo(handle);
    // With a as 3 and b as 4 the log reads "u3u4r4r3". Undo takes the parts in the order they were
    // passed and redo goes backwards. The combination's own handle is not in the log, as only
    // probes write there.
    EXPECT_EQ(g_log, "u" + ha + "u" + hb + "r" + hb + "r" + ha);
    EXPECT_GT(combo->SizeOf(), a->SizeOf() + b->SizeOf());
}

// ---- stroke records -----------------------------------------------------------------------------------

TEST_F(PaintUndoTest, AStrokeRecordUndoesAndRedoesTheExactPixelsByHandle) {
    const std::vector<uint8_t> before = pixels(top);
    // The last argument decides whether the call also adds the record to the list. With false the
    // test holds the only listing decision and adds the record after painting, further down.
    om::RefPtr<PntUndoStroke> record = pm.RecordStrokeUndo(-2, slot, false);
    ASSERT_TRUE(record);
    EXPECT_EQ(top->colorImage.get(), record->GetNewColorImage());
    // This is the structure behind a stroke record: the layer paints on a new image that reads the
    // pages it lacks from the old one. Undo only has to hang the old image back on the layer, and
    // redo the new one.
    EXPECT_EQ(record->GetNewColorImage()->getSourceImage(), record->GetReferenceColorImage());
    EXPECT_EQ(pixels(top), before);  // the capture copies nothing and changes nothing
    paint(top, 100, 0, 200, 120, {0, 90, 0, 255});
    // Starts left of the origin and outside the pixels painted in SetUp, so undo has to take back
    // pixels at negative coordinates and the wider extent, not just changed colours.
    paint(top, -30, 200, 20, 20, {1, 2, 3, 4});
    const std::vector<uint8_t> after = pixels(top);
    ASSERT_NE(after, before);
    ASSERT_TRUE(list.Add(om::RefPtr<PntUndoOper>(record.get())));
    const int handle = lastHandle();

    // Run twice, because the first pass could work from what the capture stored while the second
    // works from what undo and redo themselves left behind.
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_TRUE(undo(handle));
        EXPECT_EQ(pixels(top), before);
        EXPECT_TRUE(record->IsUndone());
        EXPECT_TRUE(pm.layerImagesReplaced);
        EXPECT_TRUE(redo(handle));
        EXPECT_EQ(pixels(top), after);
        EXPECT_FALSE(record->IsUndone());
    }
    EXPECT_EQ(pixels(bottom).size(), before.size());
}

TEST_F(PaintUndoTest, AStrokeRecordOverAnImageThatIsNotSmartPutsThatImageBack) {
    // A plain memory image with no pages and no source, put on the layer in place of its smart
    // image. The record cannot treat it as the source it reports for smart images, so its
    // reference getter answers null while the image itself is still kept for undo.
    om::RefPtr<ilImage> plain(new ilKVMemoryImg(64, 48, 1, 4, ilUChar, ilInterleaved));
    const uint8_t grey[4] = {90, 90, 90, 255};
    plain->fillTile(0, 0, 0, 64, 48, 1, grey, nullptr, nullptr);
    top->SetColorImage(plain.get());
    const ilTile box{0, 0, 0, 64, 48, 1};
    const std::vector<uint8_t> before = pixels(plain.get(), box);
    om::RefPtr<PntUndoStroke> record = pm.RecordStrokeUndo(-2, slot, true);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetReferenceColorImage(), nullptr);
    EXPECT_EQ(pixels(top->colorImage.get(), box), before);  // the capture keeps the pixels
    paint(top, 0, 0, 8, 8, {1, 2, 3, 255});
    undo(lastHandle());
    // Compared by address: undo returns the very object that was on the layer, not a copy with
    // equal pixels.
    EXPECT_EQ(top->colorImage.get(), plain.get());
    EXPECT_EQ(pixels(plain.get(), box), before);
}

TEST_F(PaintUndoTest, AStrokeRecordKeepsAFractionalLayerPosition) {
    // The values used here are exact in binary floating point, so EXPECT_EQ on floats is sound. A
    // record that stored whole pixels would bring back 10 instead of 10.75 and fail.
    top->SetPosition(10.75f, -3.25f);
    om::RefPtr<PntUndoStroke> record = pm.RecordStrokeUndo(-2, slot, true);
    ASSERT_TRUE(record);
    float x = 0, y = 0;
    top->GetPositionF(x, y);
    EXPECT_EQ(x, 10.75f);  // starting the change does not move the layer
    EXPECT_EQ(y, -3.25f);
    // Moved after the record was taken, so redo can return to 40.5 only if the record picks up the
    // layer's position later than at its construction.
    top->SetPosition(40.5f, 2.0f);
    undo(lastHandle());
    top->GetPositionF(x, y);
    EXPECT_EQ(x, 10.75f);
    EXPECT_EQ(y, -3.25f);
    redo(lastHandle());
    top->GetPositionF(x, y);
    EXPECT_EQ(x, 40.5f);
    EXPECT_EQ(y, 2.0f);
}

TEST_F(PaintUndoTest, AStrokeRecordWhoseStackWasSwappedDoesNothing) {
    om::RefPtr<PntUndoStroke> record = pm.RecordStrokeUndo(-2, slot, true);
    ASSERT_TRUE(record);
    paint(top, 0, 0, 10, 10, {9, 9, 9, 255});
    const int handle = lastHandle();
    om::RefPtr<LayerStack> other(new LayerStack(*stack));
    // The slot now holds a different stack than the one the record was taken on. The old layer
    // must then be left alone, even though both stacks look the same from outside.
    pm.ReplaceLayerStack(other.get(), slot);
    const std::vector<uint8_t> painted = pixels(top);
    EXPECT_FALSE(undo(handle));  // found, so true, but nothing to redraw
    EXPECT_EQ(pixels(top), painted);
    // The record still turns its undone mark although it changed no pixels. The mark stays in step
    // with the calls of the list, and the redo below turns it back.
    EXPECT_TRUE(record->IsUndone());
    EXPECT_FALSE(redo(handle));
    EXPECT_FALSE(record->IsUndone());
}

TEST_F(PaintUndoTest, AStrokeRecordSizeCountsThePagesItHoldsOfItsOwn) {
    om::RefPtr<PntUndoStroke> record = pm.RecordStrokeUndo(-2, slot, true);
    ASSERT_TRUE(record);
    // The size before painting serves as the base line: the record's own size and whatever it
    // counts besides pages. Subtracting it below leaves the pages alone.
    const std::int64_t empty = list.SizeOf(lastHandle());
    EXPECT_GE(empty, std::int64_t(sizeof(PntUndoStroke)));
    EXPECT_LT(empty, kPageBytes);  // nothing written yet: every page is still shared
    // Three pages touched (a page filled whole with one value would hold no buffer at all).
    paint(top, 5, 5, 1, 1, {5, 6, 7, 255});
    // The columns 133 to 135 lie in the second page column (128 to 255), the pixel at 5 in the
    // first, and the one at (300, 300) in the third column and row. Five pixels thus cost three
    // pages, 3 * 65536 = 196608 bytes.
    paint(top, 133, 5, 3, 1, {5, 6, 7, 255});
    paint(top, 300, 300, 1, 1, {5, 6, 7, 255});
    EXPECT_EQ(list.SizeOf(lastHandle()) - empty, 3 * kPageBytes);
}

// Once later strokes changed a few pixels of its pages, a record keeps only those pixels of them (the pages
// stay whole where nothing later wrote), and undo and redo still give every state back exactly.
TEST_F(PaintUndoTest, AStrokeRecordKeepsOnlyWhatLaterStrokesChangedOfItsPages) {
    // states[k] is the picture before stroke k and states[k + 1] the one after it, so there is one
    // more state than there are handles. Undoing stroke k must show states[k], redoing it states[k
    // + 1].
    std::vector<std::vector<uint8_t>> states{pixels(top)};
    std::vector<int> handles;
    // By page corner, the first stroke writes (0, 0), (128, 0) and (256, 128); the second writes
    // (0, 0) and (128, 0) again; the third only (0, 0). The page at (256, 128) is the one no later
    // stroke comes back to.
    const std::vector<std::vector<ilTile>> strokes{
        {{5, 5, 0, 1, 1, 1}, {133, 5, 0, 3, 1, 1}, {300, 200, 0, 1, 1, 1}},  // three pages
        {{6, 5, 0, 2, 2, 1}, {140, 9, 0, 1, 1, 1}},                        // two of them again, a little
        {{7, 7, 0, 1, 1, 1}}};
    std::int64_t wholeSize = 0;
    for (size_t k = 0; k < strokes.size(); ++k) {
        ASSERT_TRUE(pm.RecordStrokeUndo(-2, slot, true));
        handles.push_back(lastHandle());
        for (const ilTile& box : strokes[k])
            paint(top, box.x, box.y, box.nx, box.ny, {uint8_t(40 * k + 1), 7, uint8_t(k), 255});
        states.push_back(pixels(top));
        if (k == 0)
            wholeSize = list.SizeOf(handles[0]);
    }
    EXPECT_GE(wholeSize, 3 * kPageBytes);
    // The first record's pages at (0, 0) and (128, 0) are patches over the second's now: a few rows each.
    const std::int64_t kept = list.SizeOf(handles[0]);
    // One whole page remains for (256, 128). The upper limit allows the two rewritten pages,
    // 131072 bytes, to shrink to at most 1024 bytes between them.
    EXPECT_GE(kept, kPageBytes);
    EXPECT_LT(kept, wholeSize - 2 * kPageBytes + 1024);
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Testing and then decrementing lets an unsigned index run down to 0 without wrapping:
        // with three handles the body sees 2, 1 and 0.
        for (size_t k = handles.size(); k-- > 0;) {
            undo(handles[k]);
            ASSERT_EQ(pixels(top), states[k]) << "after undoing stroke " << k;
        }
        for (size_t k = 0; k < handles.size(); ++k) {
            redo(handles[k]);
            ASSERT_EQ(pixels(top), states[k + 1]) << "after redoing stroke " << k;
        }
    }
}

TEST_F(PaintUndoTest, RelationTestsFindTheNextStrokeOnTheSameLayer) {
    om::RefPtr<PntUndoStroke> a = pm.RecordStrokeUndo(-2, slot, false);
    om::RefPtr<PntUndoStroke> b = pm.RecordStrokeUndo(-2, slot, false);
    om::RefPtr<PntUndoStroke> other = pm.RecordStrokeUndo(1, slot, false);
    ASSERT_TRUE(a && b && other);
    // Match answers with the record it is called on, while FindRelated answers with the stroke it
    // found in the argument. Mixing the two up would make a fold go into the wrong record.
    EXPECT_EQ(a->Match(om::RefPtr<PntUndoOper>(b.get())).get(), a.get());
    EXPECT_FALSE(a->Match(om::RefPtr<PntUndoOper>(other.get())));
    EXPECT_EQ(a->FindRelated(om::RefPtr<PntUndoOper>(b.get())).get(), b.get());
    om::RefPtr<PntUndoCombo> combo(new PntUndoCombo(probe("KvdLayerStack"), om::RefPtr<PntUndoOper>(b.get()), nullptr,
                                                    nullptr, nullptr, false, false, "KvdCombo"));
    // Handed a combination, FindRelated looks inside and returns the stroke part, not the
    // combination. The probe placed before it is passed over.
    EXPECT_EQ(a->FindRelated(om::RefPtr<PntUndoOper>(combo.get())).get(), b.get());
    EXPECT_FALSE(other->FindRelated(om::RefPtr<PntUndoOper>(combo.get())));
}

TEST_F(PaintUndoTest, ArchivingTheOldestStrokeCollapsesItIntoItsSuccessor) {
    const std::vector<uint8_t> start = pixels(top);
    ASSERT_TRUE(pm.RecordStrokeUndo(-2, slot, true));
    const int first = lastHandle();
    om::RefPtr<PntUndoStroke> older = om::RefPtr<PntUndoStroke>(dynamic_cast<PntUndoStroke*>(list.FindByHandle(first).get()));
    paint(top, 0, 0, 300, 40, {0, 0, 255, 255});
    const std::vector<uint8_t> afterFirst = pixels(top);
    ASSERT_TRUE(pm.RecordStrokeUndo(1, slot, true));  // another layer between: not related
    paint(bottom, 0, 0, 5, 5, {1, 1, 1, 255});
    om::RefPtr<PntUndoStroke> newer = pm.RecordStrokeUndo(-2, slot, true);
    const int second = lastHandle();
    paint(top, 100, 20, 50, 200, {0, 255, 0, 255});
    const std::vector<uint8_t> afterSecond = pixels(top);
    // Taken as a bare address because older is let go on the next line, so that the test does not
    // keep the folded record alive. The address is compared with the source of the newer image
    // first, and only then read from.
    ilSmartImage* seed = older->GetReferenceColorImage();
    older.reset();

    EXPECT_TRUE(list.FlushUndoDatabase(first, true));
    // Before the flush the chain was seed, first stroke's image, second stroke's image. Folding
    // writes the first stroke's pixels into the seed and sets the second image directly on it, so
    // the middle image is no longer needed and the second stroke can still be undone.
    EXPECT_EQ(newer->GetNewColorImage()->getSourceImage(), seed);
    EXPECT_EQ(pixels(seed), afterFirst);  // the seed now holds the first stroke's result
    undo(second);
    EXPECT_EQ(pixels(top), afterFirst);
    redo(second);
    EXPECT_EQ(pixels(top), afterSecond);
    // Guards the test itself: if the first stroke had changed nothing, the comparisons above would
    // hold without any folding.
    EXPECT_NE(start, afterFirst);
}

// A stroke inside a combination folds like a plain one: its successor is searched after the combination's
// entry, the one being archived (the stroke part is no entry of its own).
TEST_F(PaintUndoTest, AStrokeInsideACombinationFoldsIntoItsSuccessor) {
    om::RefPtr<PntUndoStroke> part = pm.RecordStrokeUndo(-2, slot, false);
    ASSERT_TRUE(part);
    paint(top, 0, 0, 300, 40, {0, 0, 255, 255});
    const std::vector<uint8_t> afterFirst = pixels(top);
    om::RefPtr<PntUndoCombo> combo(new PntUndoCombo(probe("KvdLayerStack"), om::RefPtr<PntUndoOper>(part.get()),
                                                    nullptr, nullptr, nullptr, false, false, "KvdCombo"));
    const int first = combo->GetUndoHandle();
    ASSERT_TRUE(list.Add(om::RefPtr<PntUndoOper>(combo.get())));
    // Leaves the list holding the combination, while the test keeps only the stroke inside it for
    // the checks below.
    combo.reset();
    om::RefPtr<PntUndoStroke> newer = pm.RecordStrokeUndo(-2, slot, true);
    const int second = lastHandle();
    paint(top, 100, 20, 50, 200, {0, 255, 0, 255});
    const std::vector<uint8_t> afterSecond = pixels(top);
    ilSmartImage* seed = part->GetReferenceColorImage();
    ilSmartImage* stencilSeed = part->GetReferenceStencilImage();
    // The starting condition of the fold. The newer image stands on the combination's stroke
    // image, so there is a link to take out; without it the check after the flush would say
    // nothing.
    ASSERT_EQ(newer->GetNewColorImage()->getSourceImage(), part->GetNewColorImage());

    EXPECT_TRUE(list.FlushUndoDatabase(first, true));
    // The chain is seed <- newer again: the combination's stroke left it.
    EXPECT_EQ(newer->GetNewColorImage()->getSourceImage(), seed);
    // The stencil chain is shortened together with the colour chain. Leaving it on the
    // combination's stroke would tie the newer record to an image of a record that is gone from
    // the list.
    EXPECT_EQ(newer->GetNewStencilImage()->getSourceImage(), stencilSeed);
    EXPECT_EQ(pixels(seed), afterFirst);
    undo(second);
    EXPECT_EQ(pixels(top), afterFirst);
    redo(second);
    EXPECT_EQ(pixels(top), afterSecond);
}

// Archiving folds a stroke into the first later entry FindRelated accepts, past strokes of another layer or
// stack, records of other kinds and combinations: on random histories, each oldest stroke's fold must land
// in exactly that entry and leave every other stroke's chain as it was.
TEST_F(PaintUndoTest, ArchiveFoldsIntoTheEntryFindRelatedAccepts) {
    // The entries a fold made larger, as the list reports them to the history that keeps their sizes.
    static std::vector<int> resized;
    list.SetResizedCallback([](int handle) { resized.push_back(handle); });
    const int32_t otherSlot = pm.CreateLayerStack(nullptr);
    LayerStack* other = pm.GetLayerStack(otherSlot);
    addPaintLayer(*other);
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        for (int i = 0; i < 40; ++i) {
            // Of eight equally likely kinds, 0 adds a probe, 1 a combination, 2 a stroke on the
            // other stack, 3 and 4 a stroke on bottom, and 5 to 7 one on top. Runs on the same
            // layer are thus frequent but broken up by entries that must be skipped.
            const uint32_t kind = random() % 8;
            if (kind == 0) {
                list.Add(probe("KvdStroke"));  // the stroke's name on a record of another kind
            } else if (kind == 1) {
                om::RefPtr<PntUndoStroke> part = pm.RecordStrokeUndo(-2, slot, false);
                list.Add(om::RefPtr<PntUndoOper>(new PntUndoCombo(probe("KvdLayerStack"), om::RefPtr<PntUndoOper>(part.get()),
                                                                  nullptr, nullptr, nullptr, false, false, "KvdCombo")));
            } else if (kind == 2) {
                ASSERT_TRUE(pm.RecordStrokeUndo(-2, otherSlot, true));
                paint(other->currentLayer.get(), int32_t(random() % 300), 0, 20, 20, {1, 2, 3, 255});
            } else {
                const bool onTop = kind > 4;
                ASSERT_TRUE(pm.RecordStrokeUndo(onTop ? -2 : 1, slot, true));
                paint(onTop ? top : bottom, int32_t(random() % 300), int32_t(random() % 200), 20, 20,
                      {uint8_t(i), 0, 0, 255});
            }
        }
        while (list.GetCount() > 0) {
            const PntUndoDatabase::Entries& entries = list.GetEntries();
            // Holding the oldest entry keeps the record alive past its flush. The bare stroke
            // pointer taken from it, or from the parts of a combination, stays valid for the
            // checks that follow.
            om::RefPtr<PntUndoOper> oldest = entries.front();
            auto* stroke = dynamic_cast<PntUndoStroke*>(oldest.get());
            // A combination's stroke part folds as a plain stroke does.
            if (auto* combo = dynamic_cast<PntUndoCombo*>(oldest.get())) {
                for (const om::RefPtr<PntUndoOper>& part : combo->GetParts()) {
                    if (auto* inside = dynamic_cast<PntUndoStroke*>(part.get())) {
                        stroke = inside;
                    }
                }
            }
            // The successor: what FindRelated answers for the first entry it accepts, when that is a stroke
            // (the stroke inside a combination included).
            om::RefPtr<PntUndoOper> related;
            int relatedEntry = 0;
            // The source of every plain stroke after the oldest one, noted before the flush. It is
            // what shows afterwards that a fold rewired one chain and no other.
            std::vector<std::pair<PntUndoStroke*, ilImage*>> sources;
            for (auto at = std::next(entries.begin()); at != entries.end(); ++at) {
                auto* later = dynamic_cast<PntUndoStroke*>(at->get());
                if (stroke != nullptr && !related) {
                    related = stroke->FindRelated(*at);
                    // The handle of the entry, not of the stroke: for a stroke inside a
                    // combination the list reports the combination as resized, since that is what
                    // it holds.
                    relatedEntry = related ? (*at)->GetUndoHandle() : 0;
                }
                if (later != nullptr && later->GetNewColorImage() != nullptr) {
                    sources.emplace_back(later, later->GetNewColorImage()->getSourceImage());
                }
            }
            ilImage* seedImage = stroke != nullptr && stroke->GetNewColorImage() != nullptr
                                     ? stroke->GetNewColorImage()->getSourceImage()
                                     : nullptr;
            om::RefPtr<PntUndoStroke> expected(dynamic_cast<PntUndoStroke*>(related.get()));
            // Being related is not enough. The successor's image must also stand directly on the
            // image of the stroke being archived, otherwise there is no link to shorten and no
            // fold is expected.
            const bool folds = seedImage != nullptr && expected && expected->GetNewColorImage() != nullptr &&
                               expected->GetNewColorImage()->getSourceImage() == stroke->GetNewColorImage();
            // Emptied right before the flush, so that only sizes reported by this one fold are
            // compared.
            resized.clear();
            ASSERT_TRUE(list.FlushUndoDatabase(oldest->GetUndoHandle(), true));
            if (folds) {
                EXPECT_EQ(expected->GetNewColorImage()->getSourceImage(), seedImage) << "seed " << seed;
                EXPECT_EQ(resized, std::vector<int>{relatedEntry}) << "seed " << seed;
            } else if (!expected) {
                EXPECT_TRUE(resized.empty()) << "seed " << seed;
            }
            for (const auto& [later, source] : sources) {
                // Only the expected successor may have moved to the seed; the other strokes keep
                // the source noted before. A successor inside a combination is not in this list
                // and is covered by the check above.
                EXPECT_EQ(later->GetNewColorImage()->getSourceImage(), later == expected.get() && folds ? seedImage : source)
                    << "seed " << seed << ", entries left " << list.GetCount();
            }
        }
    }
    pm.DeleteLayerStack(otherSlot);
}

TEST_F(PaintUndoTest, AFoldedStrokeHoldsNoImageAndNoLongerUndoes) {
    ASSERT_TRUE(pm.RecordStrokeUndo(-2, slot, true));
    const int first = lastHandle();
    // The extra reference keeps the record in existence after the list drops it, so that its state
    // after folding can be looked at.
    om::RefPtr<PntUndoStroke> older = om::RefPtr<PntUndoStroke>(dynamic_cast<PntUndoStroke*>(list.FindByHandle(first).get()));
    paint(top, 0, 0, 60, 60, {0, 0, 255, 255});
    ASSERT_TRUE(pm.RecordStrokeUndo(-2, slot, true));
    paint(top, 30, 30, 60, 60, {0, 255, 0, 255});
    const std::vector<uint8_t> shown = pixels(top);
    ilImage* image = top->colorImage.get();

    EXPECT_TRUE(list.FlushUndoDatabase(first, true));
    EXPECT_EQ(older->GetNewColorImage(), nullptr);
    EXPECT_EQ(older->GetReferenceColorImage(), nullptr);
    bool refresh = false;
    // Called on the record itself, as its handle is no longer in the list. Having given up its
    // images it must do nothing at all: no refresh, the same image object on the layer, the same
    // pixels.
    older->Undo(&refresh);
    older->Redo(&refresh);
    EXPECT_FALSE(refresh);
    EXPECT_EQ(top->colorImage.get(), image);
    EXPECT_EQ(pixels(top), shown);
}

TEST_F(PaintUndoTest, AnUndoneStrokeDoesNotCollapseWhenArchived) {
    ASSERT_TRUE(pm.RecordStrokeUndo(-2, slot, true));
    const int first = lastHandle();
    paint(top, 0, 0, 30, 30, {0, 0, 255, 255});
    om::RefPtr<PntUndoStroke> newer = pm.RecordStrokeUndo(-2, slot, true);
    ilImage* chained = newer->GetNewColorImage()->getSourceImage();
    // Newest first, the order in which a history is walked back. After both calls the layer shows
    // the image it had before the first stroke.
    undo(lastHandle());
    undo(first);
    EXPECT_TRUE(list.FlushUndoDatabase(first, true));
    // The undone pixels are not part of the picture any more. Folding them into the reference
    // image, which the layer is showing now, would make an undone stroke reappear, so the chain
    // must stay as it was.
    EXPECT_EQ(newer->GetNewColorImage()->getSourceImage(), chained);
}

// A history of strokes on the top layer, each painted without reading the layer in between (so that every
// write reads its pages through the whole chain of records), against a plain copy of the pixels.
class StrokeHistoryTest : public PaintUndoTest {
protected:
    // Spans x from -300 to 499 and y from -300 to 399. One state takes 800 * 700 * 4 = 2240000
    // bytes, which bounds how long a history is reasonable here.
    static constexpr ilTile kWide{-300, -300, 0, 800, 700, 1};

    void SetUp() override {
        PaintUndoTest::SetUp();
        model = pixels(top->colorImage.get(), kWide);
        states.push_back(model);
    }
    std::vector<uint8_t> shown() { return pixels(top->colorImage.get(), kWide); }

    // A random rectangle across page edges, beyond the data bounds on every side, a quarter of them of the
    // fill value (so that folds and crops meet pages holding the fill).
    void stroke(std::mt19937& random) {
        // An ASSERT in a helper returns from the helper only. The record comes before the
        // painting, so the new pixels go into the record's own image.
        ASSERT_TRUE(pm.RecordStrokeUndo(-2, slot, true));
        handles.push_back(lastHandle());
        const int32_t x = kWide.x + int32_t(random() % 700), y = kWide.y + int32_t(random() % 600);
        // The size is cut so that the rectangle stays inside kWide. With x at its largest, 399, at
        // most 499 - 399 + 1 = 101 columns are left even if 180 were drawn. Without the cut the
        // copy into the model would run over the end of a row.
        const int32_t w = std::min<int32_t>(1 + int32_t(random() % 180), kWide.x + kWide.nx - x);
        const int32_t h = std::min<int32_t>(1 + int32_t(random() % 180), kWide.y + kWide.ny - y);
        std::vector<uint8_t> rgba{uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
        if (random() % 4 == 0)
            rgba = {0, 0, 0, 0};
        // Set as pixels rather than filled: a fill leaves the bounds to be tightened, which reads every page.
        std::vector<uint8_t> block(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < block.size(); i += 4)
            std::memcpy(block.data() + i, rgba.data(), 4);
        top->colorImage->setTile(x, y, 0, w, h, 1, block.data(), x, y, 0, w, h, 1, nullptr);
        for (int32_t row = y; row < y + h; ++row) {
            // The byte offset of the rectangle's first pixel in this row, counted from the corner
            // of kWide. For x = -300 and row = -299 it is (1 * 800 + 0) * 4 = 3200.
            uint8_t* at = model.data() + (size_t(row - kWide.y) * size_t(kWide.nx) + size_t(x - kWide.x)) * 4;
            for (int32_t i = 0; i < w; ++i)
                std::memcpy(at + size_t(i) * 4, rgba.data(), 4);
        }
        states.push_back(model);
    }
    // Undoes the records from the newest down to first, then redoes them, checking every state.
    void undoAndRedoDownTo(size_t first) {
        // Stops after first itself, so the records before it are left done. The second loop climbs
        // back over the same records, and the layer ends in the newest state again.
        for (size_t k = handles.size(); k-- > first;) {
            undo(handles[k]);
            ASSERT_EQ(shown(), states[k]) << "after undoing stroke " << k;
        }
        for (size_t k = first; k < handles.size(); ++k) {
            redo(handles[k]);
            ASSERT_EQ(shown(), states[k + 1]) << "after redoing stroke " << k;
        }
    }

    // The expected pixels, kept up by plain memory copies alone, so a mistake in the paged images
    // cannot slip into the expectation as well. It shows the newest state; states holds one more
    // entry than handles.
    std::vector<uint8_t> model;
    std::vector<std::vector<uint8_t>> states;
    std::vector<int> handles;
};

TEST_F(StrokeHistoryTest, EveryStateComesBackThroughUndoRedoFoldingAndClear) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        for (int i = 0; i < 40; ++i)
            stroke(random);
        ASSERT_EQ(shown(), states.back());
        undoAndRedoDownTo(0);
        // The oldest half folded one by one into the records after it.
        const size_t folded = handles.size() / 2;
        // Folding moves pixels from one image of the chain to another and must not change the
        // picture, so the newest state is compared after each of the 20 folds.
        for (size_t k = 0; k < folded; ++k) {
            ASSERT_TRUE(list.FlushUndoDatabase(handles[k], true));
            ASSERT_EQ(shown(), states.back());
        }
        // Handles and states lose the same number from the front. From 40 handles and 41 states,
        // 20 and 21 remain, so states[k] is again the picture before handles[k].
        handles.erase(handles.begin(), handles.begin() + std::ptrdiff_t(folded));
        states.erase(states.begin(), states.begin() + std::ptrdiff_t(folded));
        undoAndRedoDownTo(0);
        list.Clear();
        ASSERT_EQ(shown(), states.back());
        // Bounds grown over everything again show the fill wherever no stroke left a pixel, however the
        // folds cropped the pages.
        const uint8_t corner[4] = {1, 2, 3, 255};
        // One pixel in each of two opposite corners of kWide, (-300, -300) and (499, 399),
        // stretches the image's bounds over the whole box. Stale pixels that the bounds had only
        // been hiding would now show up against the model.
        for (const auto& [x, y] : {std::pair{kWide.x, kWide.y}, std::pair{kWide.x + kWide.nx - 1, kWide.y + kWide.ny - 1}}) {
            top->colorImage->setTile(x, y, 0, 1, 1, 1, corner, x, y, 0, 1, 1, 1, nullptr);
            std::memcpy(model.data() + (size_t(y - kWide.y) * size_t(kWide.nx) + size_t(x - kWide.x)) * 4, corner, 4);
        }
        ASSERT_EQ(shown(), model);
        // The next seed goes on painting on the same layer with no records left, so the
        // bookkeeping starts from the present picture as its only state.
        handles.clear();
        states.assign(1, model);
    }
}

TEST_F(StrokeHistoryTest, WritingAnImageLaterRecordsStandOnLeavesWhatTheyShow) {
    std::mt19937 random(9);
    for (int i = 0; i < 4; ++i)
        stroke(random);
    // The image of the fourth stroke. The fifth record has it as its reference, which is why
    // undoing handles[4] at the end puts exactly this object back on the layer.
    ilImage* older = top->colorImage.get();
    for (int i = 0; i < 8; ++i)
        stroke(random);
    // Over every page the later records may still read from it, none of them having read any.
    const std::vector<uint8_t> colour{9, 8, 7, 255};
    // Writes to an image in the middle of the chain. The images above it still depend on its old
    // pages, so these have to be handed on before they are overwritten.
    older->fillTile(kWide.x, kWide.y, 0, kWide.nx, kWide.ny, 1, colour.data(), nullptr, nullptr);
    EXPECT_EQ(shown(), states.back());
    // Twelve strokes were made, so this undoes records 11 down to 5 and ends on the fifth stroke's
    // picture. That is as far as the old states are valid, since below it lies the image just
    // overwritten.
    for (size_t k = handles.size(); k-- > 5;) {
        undo(handles[k]);
        ASSERT_EQ(shown(), states[k]) << "after undoing stroke " << k;
    }
    undo(handles[4]);
    EXPECT_EQ(top->colorImage.get(), older);
    EXPECT_EQ(shown(), pixels(older, kWide));
}

// A stroke that never wrote its layer's stencil hands its stencil image to the next stroke of the layer.
// Random histories used the way the document uses them (undo of the newest change, redo of the oldest
// undone one, a new change dropping what was undone), with strokes that write the stencil or not, strokes recorded but added only once painted or never,
// folds of the oldest and clears, must show the same pixels after every step as records that each keep a
// stencil image of their own.
class StencilHandOverTest : public PaintUndoTest {
protected:
    // What one pass through a random history showed: after every step, the colour and stencil
    // pixels of both layers joined into one buffer. Passes with the same seed are compared buffer
    // by buffer.
    struct Run {
        std::vector<std::vector<uint8_t>> states;
        int handedOver = 0;  // records seen without a stencil image of their own
    };

    // Takes the channel count from the image and fills the block with one random byte, so the same
    // helper serves the colour and the stencil image. A block may reach past kBox; only the part
    // inside is compared.
    static void write(ilImage* image, std::mt19937& random) {
        const int32_t c = image->size.c;
        const int32_t x = kBox.x + int32_t(random() % 360), y = kBox.y + int32_t(random() % 260);
        const int32_t w = 1 + int32_t(random() % 150), h = 1 + int32_t(random() % 150);
        std::vector<uint8_t> block(size_t(w) * size_t(h) * size_t(c), uint8_t(random()));
        image->setTile(x, y, 0, w, h, 1, block.data(), x, y, 0, w, h, 1, nullptr);
    }

    static PntUndoStroke* strokeOf(const om::RefPtr<PntUndoOper>& entry) {
        return dynamic_cast<PntUndoStroke*>(entry.get());
    }

    // The newest entry not undone, the oldest undone one (0 when none).
    int newestDone() const {
        // Entries run from oldest to newest, so the last match that overwrites this is the newest
        // one. The value 0 means none, and the loops that call this end on it.
        int found = 0;
        for (const om::RefPtr<PntUndoOper>& entry : list.GetEntries()) {
            if (PntUndoStroke* stroke = strokeOf(entry); stroke != nullptr && !stroke->IsUndone()) {
                found = entry->GetUndoHandle();
            }
        }
        return found;
    }
    int oldestUndone() const {
        for (const om::RefPtr<PntUndoOper>& entry : list.GetEntries()) {
            if (PntUndoStroke* stroke = strokeOf(entry); stroke != nullptr && stroke->IsUndone()) {
                return entry->GetUndoHandle();
            }
        }
        return 0;
    }
    // A new change drops the changes undone before it.
    void dropUndone() {
        while (int handle = oldestUndone()) {
            // Flushed without archiving: these strokes were undone, and archiving is meant for
            // changes that stay in the picture. They have to go before the new record, which would
            // otherwise follow them in the list.
            ASSERT_TRUE(list.FlushUndoDatabase(handle, false));
        }
    }

    Run history(uint32_t seed, bool handOver) {
        // A static switch that affects stroke records everywhere, so it is turned back on at the
        // end of the run for whatever comes after.
        PntUndoStroke::passUnwrittenStencil = handOver;
        list.Clear();  // what an earlier run's stack left there
        Run run;
        const int32_t at = pm.CreateLayerStack(nullptr);
        LayerStack* layers = pm.GetLayerStack(at);
        addPaintLayer(*layers);
        addPaintLayer(*layers);
        list.Clear();
        // Both passes draw the same numbers as long as they take the same branches. The branches
        // depend on the entries and their undone marks, which handing over a stencil must not
        // influence, so step k means the same action in both.
        std::mt19937 random(seed);
        auto note = [&] {
            std::vector<uint8_t> state;
            for (int32_t index : {1, 2}) {
                Layer* layer = layers->LayerAt(index, true);
                for (ilImage* image : {layer->colorImage.get(), layer->stencilImage.get()}) {
                    const std::vector<uint8_t> shown = pixels(image);
                    state.insert(state.end(), shown.begin(), shown.end());
                }
            }
            run.states.push_back(std::move(state));
            for (const om::RefPtr<PntUndoOper>& entry : list.GetEntries()) {
                PntUndoStroke* stroke = strokeOf(entry);
                // A record that has been folded holds neither image, so the colour image is asked
                // for as well to leave such records out. The sum runs over all steps and counts
                // one record many times; only whether it is zero matters.
                run.handedOver += stroke != nullptr && stroke->GetNewColorImage() != nullptr &&
                                  stroke->GetNewStencilImage() == nullptr;
            }
        };
        for (int step = 0; step < 200; ++step) {
            const uint32_t kind = random() % 20;
            const int32_t index = 1 + int32_t(random() % 2);
            // Kinds 0 to 10 of 20 make a stroke, 11 to 13 undo, 14 and 15 redo, 16 to 18 fold the
            // oldest entry, and 19 clears the list. An empty list leads to a stroke whatever was
            // drawn, which also makes the front() further down valid.
            if (kind < 11 || list.GetCount() == 0) {
                dropUndone();
                // Mostly on one layer, so that runs of strokes form.
                const int32_t target = kind < 8 ? 2 : index;
                // Kind 10 takes the record without adding it. Half of those are added after the
                // painting; the others go when the pointer leaves scope, although the layer
                // already paints on their image.
                om::RefPtr<PntUndoStroke> record = pm.RecordStrokeUndo(target, at, kind != 10);
                Layer* layer = layers->LayerAt(target, true);
                if (random() % 4 != 0) {
                    write(layer->colorImage.get(), random);
                }
                if (random() % 5 == 0) {
                    write(layer->stencilImage.get(), random);
                }
                if (kind == 10 && random() % 2 == 0) {
                    list.Add(om::RefPtr<PntUndoOper>(record.get()));  // added once painted
                }
            } else if (kind < 14) {
                if (int handle = newestDone()) {
                    undo(handle);
                }
            } else if (kind < 16) {
                if (int handle = oldestUndone()) {
                    redo(handle);
                }
            } else if (kind < 19) {
                EXPECT_TRUE(list.FlushUndoDatabase(list.GetEntries().front()->GetUndoHandle(), true));
            } else {
                list.Clear();
            }
            note();
        }
        // The random part may stop anywhere, so what is left is undone to the bottom, redone to
        // the top and finally cleared, with the picture noted after each move.
        while (int handle = newestDone()) {
            undo(handle);
            note();
        }
        while (int handle = oldestUndone()) {
            redo(handle);
            note();
        }
        list.Clear();
        note();
        pm.DeleteLayerStack(at);
        // Deleting a stack can leave an undo record of its own, which would hold on to this run's
        // images and be the first entry of the next history.
        list.Clear();
        PntUndoStroke::passUnwrittenStencil = true;
        return run;
    }
};

TEST_F(StencilHandOverTest, ShowsWhatRecordsWithStencilsOfTheirOwnShow) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const Run own = history(seed, false);
        const Run handed = history(seed, true);
        EXPECT_EQ(own.handedOver, 0);
        // Shows that the second pass did hand stencils over. If it had not, both passes would have
        // run the same way and the comparison below would prove nothing.
        EXPECT_GT(handed.handedOver, 0);
        ASSERT_EQ(own.states.size(), handed.states.size());
        for (size_t k = 0; k < own.states.size(); ++k) {
            ASSERT_EQ(own.states[k], handed.states[k]) << "after step " << k;
        }
    }
}

// Strokes that never touch the stencil make one new image each, not two, and a written stencil is still
// undone and redone.
TEST_F(StencilHandOverTest, StrokesWithoutStencilMakeOneImageEach) {
    ASSERT_TRUE(pm.RecordStrokeUndo(-2, slot, true));
    // Counted after one stroke already exists, so that the first counted stroke has a predecessor
    // whose unwritten stencil image it can take. Each of the ten then adds just its colour image:
    // 10 more live images, where separate stencils would make 20.
    const int before = ilSmartImage::liveCount();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(pm.RecordStrokeUndo(-2, slot, true));
        paint(top, i * 10, 0, 8, 8, {uint8_t(i), 0, 0, 255});
    }
    EXPECT_EQ(ilSmartImage::liveCount() - before, 10);
    const std::vector<uint8_t> stencilBefore = pixels(top->stencilImage.get());
    om::RefPtr<PntUndoStroke> masked = pm.RecordStrokeUndo(-2, slot, true);
    const int handle = lastHandle();
    const uint8_t value = 7;
    top->stencilImage->fillTile(0, 0, 0, 30, 30, 1, &value, nullptr, nullptr);
    const std::vector<uint8_t> stencilAfter = pixels(top->stencilImage.get());
    ASSERT_NE(stencilAfter, stencilBefore);
    // The next stroke is the moment when a stencil image could be handed over. The one before it
    // was written to, so it has to stay with its record, or the undo and redo below would have no
    // stencil to switch between.
    ASSERT_TRUE(pm.RecordStrokeUndo(-2, slot, true));
    EXPECT_NE(masked->GetNewStencilImage(), nullptr);  // written: kept
    undo(lastHandle());
    undo(handle);
    EXPECT_EQ(pixels(top->stencilImage.get()), stencilBefore);
    redo(handle);
    EXPECT_EQ(pixels(top->stencilImage.get()), stencilAfter);
    list.Clear();
    EXPECT_EQ(pixels(top->stencilImage.get()), stencilAfter);
}

// Dropping the history folds runs of strokes along a layer in one pass; it must leave exactly what folding
// the records one after another leaves (the scoped archives the list made before): the pixels the layers
// show, the image the folds went into (pixels and bounds), and what both show once their bounds are grown
// over pixels the crops should have set to the fill.
class ClearFoldTest : public PaintUndoTest {
protected:
    static constexpr ilTile kWide{-300, -300, 0, 900, 800, 1};

    // The result for one layer: pixels of the shown image and of the image beneath it, first as
    // folding left them and then after both bounds were grown, plus the lower image's bounds from
    // before the growing.
    struct Outcome {
        std::vector<uint8_t> shown, base, shownGrown, baseGrown;
        ilTile baseBounds;
    };

    // Two layers, strokes on either at random: rectangles across page edges (some of the fill value, some
    // two at once so that the touched box covers pages the stroke never wrote), now and then a layer
    // shrunk around its pixels (bounds that do not only grow), some records undone and redone. Dropped in
    // two rounds, the second over bases that hold the first's pages.
    std::vector<Outcome> foldHistory(uint32_t seed, bool oneByOne) {
        const int32_t at = pm.CreateLayerStack(nullptr);
        LayerStack* layers = pm.GetLayerStack(at);
        addPaintLayer(*layers);
        addPaintLayer(*layers);
        paint(layers->LayerAt(1, true), 50, 50, 100, 100, {200, 0, 0, 255});
        // The history depends on the seed only, so the two ways of folding start from the same
        // strokes, cuts and undos.
        std::mt19937 random(seed);
        for (int round = 0; round < 2; ++round) {
            std::vector<int> handles;
            for (int i = 0; i < 60; ++i) {
                const int32_t index = 1 + int32_t(random() % 4 == 0);
                if (!pm.RecordStrokeUndo(index, at, true)) {
                    ADD_FAILURE() << "no record";
                    break;
                }
                handles.push_back(lastHandle());
                ilImage* image = layers->LayerAt(index, true)->colorImage.get();
                for (uint32_t part = 0, parts = 1 + uint32_t(random() % 3 == 0); part < parts; ++part) {
                    const int32_t x = kWide.x + int32_t(random() % 800), y = kWide.y + int32_t(random() % 700);
                    const int32_t w = 1 + int32_t(random() % 160), h = 1 + int32_t(random() % 160);
                    std::vector<uint8_t> rgba{uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
                    if (random() % 5 == 0)
                        rgba = {0, 0, 0, 0};
                    std::vector<uint8_t> block(size_t(w) * size_t(h) * 4);
                    for (size_t k = 0; k < block.size(); k += 4)
                        std::memcpy(block.data() + k, rgba.data(), 4);
                    image->setTile(x, y, 0, w, h, 1, block.data(), x, y, 0, w, h, 1, nullptr);
                }
                if (ilSmartImage* smart = ilSmartImage::isSmartImage(image); smart != nullptr && random() % 12 == 0) {
                    smart->shrinkWrap(false);
                } else if (smart != nullptr && random() % 12 == 0) {
                    // Cut without touching the pages, as pinned bounds leave them: the pixels outside stay
                    // in the pages, and the next records copy such pages as they are.
                    ilTile cut;
                    smart->getDataBounds(cut);
                    // Keeps the middle half of the width. Bounds from x = 0 with 400 columns
                    // become x = 100 with 200 columns, so 100 columns on either side are cut off.
                    cut.x += cut.nx / 4;
                    cut.nx -= cut.nx / 2;
                    smart->setBounds(cut, true);
                }
                if (random() % 10 == 0) {
                    undo(handles.back());
                    redo(handles.back());
                }
            }
            if (oneByOne) {
                // The reference way: the records archive one after another, oldest first, while
                // the list still holds them. The Clear that follows then meets strokes already
                // folded, whereas in the other mode it does the folding in its own single pass.
                SmartImageFoldScope folding;
                for (const om::RefPtr<PntUndoOper>& entry : list.GetEntries())
                    entry->Archive(&list);
            }
            list.Clear();
        }
        std::vector<Outcome> outcomes;
        for (int32_t index : {1, 2}) {
            Outcome out;
            ilSmartImage* image = ilSmartImage::isSmartImage(layers->LayerAt(index, true)->colorImage.get());
            // With the records gone the layer's image stands directly on the image that received
            // the folds, so the source is where their result can be read.
            ilSmartImage* base = image != nullptr ? ilSmartImage::isSmartImage(image->getSourceImage()) : nullptr;
            if (base == nullptr) {
                ADD_FAILURE() << "layer " << index << " stands on no smart image";
                // Leaves fewer than two outcomes, which the size checks of the test catch before
                // it compares any of them.
                continue;
            }
            out.shown = pixels(image, kWide);
            out.base = pixels(base, kWide);
            base->getDataBounds(out.baseBounds);
            const uint8_t corner[4] = {1, 2, 3, 255};
            // The corners (-300, -300) and (599, 499) are set in both images only after their
            // pixels and the bounds have been taken, since this step changes all of them.
            for (const auto& [x, y] : {std::pair{kWide.x, kWide.y}, std::pair{kWide.x + kWide.nx - 1, kWide.y + kWide.ny - 1}}) {
                base->setTile(x, y, 0, 1, 1, 1, corner, x, y, 0, 1, 1, 1, nullptr);
                image->setTile(x, y, 0, 1, 1, 1, corner, x, y, 0, 1, 1, 1, nullptr);
            }
            out.shownGrown = pixels(image, kWide);
            out.baseGrown = pixels(base, kWide);
            outcomes.push_back(std::move(out));
        }
        pm.DeleteLayerStack(at);
        return outcomes;
    }
};

TEST_F(ClearFoldTest, ClearLeavesWhatFoldingRecordByRecordLeaves) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<Outcome> expected = foldHistory(seed, true);
        const std::vector<Outcome> got = foldHistory(seed, false);
        ASSERT_EQ(expected.size(), 2u);
        ASSERT_EQ(got.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(sameBox(got[k].baseBounds, expected[k].baseBounds));
            EXPECT_EQ(got[k].shown, expected[k].shown);
            EXPECT_EQ(got[k].base, expected[k].base);
            EXPECT_EQ(got[k].shownGrown, expected[k].shownGrown);
            EXPECT_EQ(got[k].baseGrown, expected[k].baseGrown);
        }
    }
}

// ---- layer-stack records ------------------------------------------------------------------------------

TEST_F(PaintUndoTest, ASnapshotPutsTheOldStackBackAndRedoTheEditedCopy) {
    LayerStack* original = stack;
    const std::vector<uint8_t> topBefore = pixels(top);
    om::RefPtr<PntUndoLayerStack> record = pm.RecordLayerStackUndo(-2, true);
    ASSERT_TRUE(record);
    const int handle = lastHandle();
    // Taking the record puts a copy of the stack into the slot and keeps the original for undo.
    // Edits must go to the copy, so a pointer to the stack fetched before the record no longer
    // names the live one.
    LayerStack* copy = pm.GetLayerStack(slot);
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy, record->GetRedoStack());
    EXPECT_EQ(pm.GetCurrentLayerStack(), copy);
    copy->DeleteLayer(copy->currentLayer->handle, false);
    addPaintLayer(*copy);
    addPaintLayer(*copy);
    // Two copied layers, less the deleted one, plus two new ones. The original still has its two,
    // as the check after the undo shows.
    EXPECT_EQ(copy->LayerCount(true), 3);

    EXPECT_TRUE(undo(handle));
    EXPECT_EQ(pm.GetLayerStack(slot), original);
    EXPECT_EQ(original->LayerCount(true), 2);
    EXPECT_EQ(pixels(original->LayerAt(2, true)), topBefore);
    EXPECT_TRUE(redo(handle));
    EXPECT_EQ(pm.GetLayerStack(slot), copy);
    EXPECT_EQ(copy->LayerCount(true), 3);
    EXPECT_EQ(utf8(record->GetName()), "KvdLayerStack");
}

TEST_F(PaintUndoTest, TheHostMayRefuseToSwapAStack) {
    pm.RecordLayerStackUndo(-2, true);
    LayerStack* copy = pm.GetLayerStack(slot);
    // The hook is global, so it has to be set back to null at the end of the test or later swaps
    // would be refused as well. The record is still found by the list, which is why the undo
    // helper passes while no refresh is asked for.
    platformHooks.canChangeStack = [](int32_t) { return false; };
    EXPECT_FALSE(undo(lastHandle()));
    EXPECT_EQ(pm.GetLayerStack(slot), copy);
    platformHooks.canChangeStack = nullptr;
}

TEST_F(PaintUndoTest, DeletingTheCurrentStackLeavesASnapshotThatRestoresIt) {
    const std::vector<uint8_t> topBefore = pixels(top);
    pm.DeleteLayerStack(-2);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(pm.GetLayerStack(slot), nullptr);
    EXPECT_EQ(pm.GetCurrentLayerStackIndex(), -1);
    const int handle = lastHandle();
    om::RefPtr<PntUndoOper> record = list.FindByHandle(handle);
    EXPECT_TRUE(record->HasTag("KvdLayerStack"));

    undo(handle);
    LayerStack* restored = pm.GetLayerStack(slot);
    // The same object returns to the slot. The record kept the deleted stack alive, so the
    // fixture's pointers into it hold good again.
    ASSERT_EQ(restored, stack);
    EXPECT_EQ(restored->LayerCount(true), 2);
    EXPECT_EQ(pixels(restored->LayerAt(2, true)), topBefore);
    redo(handle);
    EXPECT_EQ(pm.GetLayerStack(slot), nullptr);
    undo(handle);
    EXPECT_EQ(pm.GetLayerStack(slot), stack);
}

TEST_F(PaintUndoTest, ASwapRecordDestroyedDoneDeletesItsAlternateStack) {
    // A record of this kind owns a second slot with the stack to swap in. Destroyed while done,
    // nobody can ask for that stack any more and it is deleted; destroyed while undone, it is the
    // stack being shown and has to stay.
    for (bool undone : {false, true}) {
        SCOPED_TRACE(undone);
        const int32_t backup = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        om::RefPtr<LayerStack> after(new LayerStack(*pm.GetLayerStack(slot)));
        {
            // The inner block ends the record's life before the check below, with no list
            // involved: undo and redo are called on the record directly.
            om::RefPtr<PntUndoLayerStack> record(
                new PntUndoLayerStack(&pm, slot, -2, after.get(), nullptr, backup, "KvdLayerStack"));
            pm.ReplaceLayerStack(after.get(), slot);
            if (undone) {
                bool refresh = false;
                record->Undo(&refresh);
                EXPECT_EQ(pm.GetLayerStack(slot), pm.GetLayerStack(backup));
                record->Redo(&refresh);
                record->Undo(&refresh);
            }
        }
        EXPECT_EQ(pm.GetLayerStack(backup) != nullptr, undone);
        // Removes the backup slot in the case where the record left it, so the next round starts
        // without it.
        pm.DeleteLayerStackQuietly(backup);
    }
}

TEST_F(PaintUndoTest, ClearUndoEmptiesTheList) {
    pm.RecordStrokeUndo(-2, slot, true);
    pm.RecordLayerStackUndo(-2, true);
    ASSERT_EQ(list.GetCount(), 2);
    pm.ClearUndo();
    EXPECT_EQ(list.GetCount(), 0);
}

// ---- image-change records -----------------------------------------------------------------------------

TEST_F(PaintUndoTest, AnImageChangeRecordRestoresImagesAndExactPositions) {
    bottom->SetPosition(1.5f, 2.25f);
    const std::vector<uint8_t> b0 = pixels(bottom), t0 = pixels(top);
    const int32_t indices[] = {1, 2, 9};  // 9 names no layer: an empty record
    // Built before the painting and the move, because it takes the layers' images and positions as
    // they are now. The index that names no layer still gets a place, so record i keeps belonging
    // to indices[i].
    om::RefPtr<PntUndoLayersImageChange> record(
        new PntUndoLayersImageChange(&pm, slot, stack, 3, indices, "KvdLayerTrans"));
    ASSERT_EQ(record->GetLayerRecords().size(), 3u);
    EXPECT_EQ(record->GetLayerRecords()[2].layerHandle, -1);
    paint(bottom, 0, 0, 64, 64, {50, 50, 50, 255});
    paint(top, 0, 0, 64, 64, {60, 60, 60, 255});
    bottom->SetPosition(-7.5f, 3.0f);
    const std::vector<uint8_t> b1 = pixels(bottom), t1 = pixels(top);
    ASSERT_TRUE(list.Add(om::RefPtr<PntUndoOper>(record.get())));
    const int handle = lastHandle();

    EXPECT_TRUE(undo(handle));
    EXPECT_EQ(pixels(bottom), b0);
    EXPECT_EQ(pixels(top), t0);
    float x = 0, y = 0;
    bottom->GetPositionF(x, y);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, 2.25f);
    EXPECT_TRUE(redo(handle));
    EXPECT_EQ(pixels(bottom), b1);
    EXPECT_EQ(pixels(top), t1);
    bottom->GetPositionF(x, y);
    EXPECT_EQ(x, -7.5f);
    EXPECT_EQ(y, 3.0f);
}

// ---- shape records ------------------------------------------------------------------------------------

std::vector<int32_t> shapeHandles(ShapeLayer& layer) {
    // Walks from the bottom shape upwards, so the first handle is the lowest shape. Comparing two
    // such lists checks which shapes are present and their stacking order at once.
    std::vector<int32_t> out;
    for (Shape* s = layer.bottomShape.get(); s != nullptr; s = s->next.get()) {
        out.push_back(s->handle);
    }
    return out;
}

class ShapeUndoTest : public PaintUndoTest {
protected:
    void SetUp() override {
        PaintUndoTest::SetUp();
        stack->AddLayer(nullptr, nullptr, false, false, false, true, 0, -2, false, 0, 0, false, 0, true);
        shapes = dynamic_cast<ShapeLayer*>(stack->currentLayer.get());
        ASSERT_NE(shapes, nullptr);
        // Outlines play no part in the list records: shapes without curves.
        for (int i = 0; i < 3; ++i) {
            om::RefPtr<ShapeImageParms> parms(new ShapeImageParms(ShapeImageParms::kImageShape));
            om::RefPtr<Shape> shape(new Shape(shapes, nullptr, nullptr, parms.get()));
            // Each shape goes on top of those before it, so order lists the handles from bottom to
            // top in the order of creation.
            shapes->InsertShape(shape.get(), ShapeLayer::kTopPosition);
        }
        order = shapeHandles(*shapes);
        ASSERT_EQ(order.size(), 3u);
    }

    ShapeLayer* shapes = nullptr;
    std::vector<int32_t> order;
};

TEST_F(ShapeUndoTest, ShapeAddAndDeleteRecordsUndoEachOther) {
    const int32_t index = stack->IndexOfLayer(shapes, true);
    Shape* middle = shapes->ShapeAt(2);
    // Keeps the shape alive after its removal from the layer, since the second half of the test
    // puts the same object back in.
    om::RefPtr<Shape> keep(middle);
    // Recorded while the shape is still in the layer at position 2. Positions count from 1, so
    // this is order[1].
    ASSERT_TRUE(list.Add(om::RefPtr<PntUndoOper>(
        new PntUndoShapeDelete(&pm, slot, index, stack, shapes, 2, middle, "KvdShapeDelete"))));
    const int deleted = lastHandle();
    om::RefPtr<Shape> removed(middle);
    shapes->RemoveShape(removed);
    const std::vector<int32_t> without{order[0], order[2]};
    ASSERT_EQ(shapeHandles(*shapes), without);

    EXPECT_TRUE(undo(deleted));
    EXPECT_EQ(shapeHandles(*shapes), order);
    EXPECT_TRUE(redo(deleted));
    EXPECT_EQ(shapeHandles(*shapes), without);

    ASSERT_TRUE(list.Add(om::RefPtr<PntUndoOper>(
        new PntUndoShapeAdd(&pm, slot, index, stack, shapes, 2, keep.get(), "KvdShapeAdd"))));
    // InsertShape counts the shapes below the new one, so 1 places it directly above the lowest
    // and gives it position 2, the position the add record was told.
    shapes->InsertShape(keep.get(), 1);
    ASSERT_EQ(shapeHandles(*shapes), order);
    EXPECT_TRUE(undo(lastHandle()));
    EXPECT_EQ(shapeHandles(*shapes), without);
    EXPECT_TRUE(redo(lastHandle()));
    EXPECT_EQ(shapeHandles(*shapes), order);
}

TEST_F(ShapeUndoTest, AShapeArrayRecordPutsDeletedShapesBackInPlace) {
    const int32_t handles[] = {order[2], order[0], 999999};
    om::RefPtr<PntUndoShapeArrayDelete> record(new PntUndoShapeArrayDelete(&pm, handles, 3, "KvdShapeArrayDelete"));
    ASSERT_EQ(record->GetShapeRecords().size(), 3u);
    // The handles are given out of stacking order, and the record looks up where each shape really
    // is: order[2] is third from the bottom.
    EXPECT_EQ(record->GetShapeRecords()[0].shapePosition, 3);
    EXPECT_EQ(record->GetShapeRecords()[0].stackIndex, slot);
    EXPECT_FALSE(record->GetShapeRecords()[2].shape);  // no stack holds it
    ASSERT_TRUE(list.Add(om::RefPtr<PntUndoOper>(record.get())));
    const int handle = lastHandle();
    for (const auto& r : record->GetShapeRecords()) {
        if (r.shape) {
            om::RefPtr<Shape> s(r.shape.get());
            shapes->RemoveShape(s);
        }
    }
    ASSERT_EQ(shapeHandles(*shapes), std::vector<int32_t>{order[1]});

    undo(handle);
    // Positions 3 and 1 were noted with all three shapes in place, while the layer now holds only
    // the middle one. The undo must reach the old stacking order from there, whatever order the
    // handles were given in.
    EXPECT_EQ(shapeHandles(*shapes), order);
    redo(handle);
    EXPECT_EQ(shapeHandles(*shapes), std::vector<int32_t>{order[1]});
    platformHooks.canChangeStack = [](int32_t) { return false; };
    undo(handle);
    EXPECT_EQ(shapeHandles(*shapes), std::vector<int32_t>{order[1]});
    platformHooks.canChangeStack = nullptr;

    // Made from the same handles while both shapes are out of the layer, so it finds no shapes and
    // does not match the first record. Equal input handles alone do not make two records match.
    om::RefPtr<PntUndoShapeArrayDelete> same(new PntUndoShapeArrayDelete(&pm, handles, 3, "KvdShapeArrayDelete"));
    EXPECT_FALSE(record->Match(om::RefPtr<PntUndoOper>(same.get())));  // the shapes are no longer found
}

// ---- layer pixel operations ---------------------------------------------------------------------------

TEST_F(PaintUndoTest, ReplacingALayerImageRecordsItsPixels) {
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel()));
    // The temporary vector lives until the end of the full statement, so its data pointer is valid
    // throughout the call. At 130 columns the area reaches two columns into a second page.
    image->fillTile(0, 0, 0, 130, 70, 1, std::vector<uint8_t>{7, 7, 7, 255}.data(), nullptr, nullptr);
    const std::vector<uint8_t> before = pixels(bottom);
    const int cacheTimersBefore = int(host.timers.size());
    EXPECT_EQ(pm.ReplaceLayerImage(image.get(), bottom->handle, 0, true, false), 1);
    ASSERT_EQ(list.GetCount(), 1);
    const std::vector<uint8_t> after = pixels(bottom);
    ASSERT_NE(after, before);
    undo(lastHandle());
    EXPECT_EQ(pixels(bottom), before);
    redo(lastHandle());
    EXPECT_EQ(pixels(bottom), after);

    EXPECT_EQ(pm.ReplaceLayerImage(image.get(), top->handle, 0, false, false), 1);  // no record asked
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_GE(int(host.timers.size()), cacheTimersBefore);
    // A handle that names no layer gives 0 instead of 1.
    EXPECT_EQ(pm.ReplaceLayerImage(image.get(), 987654321, 0, true, false), 0);
}

TEST_F(PaintUndoTest, TheLassoRecordsTheSelectionMask) {
    stack->MaskAll();
    const float square[] = {10, 10, 90, 10, 90, 60, 10, 60};
    pm.AddPolygonToSelection(square, 4, slot);
    ASSERT_EQ(list.GetCount(), 1);
    Layer* selection = stack->selectionLayer.get();
    ASSERT_NE(selection, nullptr);
    const std::vector<uint8_t> after = pixels(selection);
    undo(lastHandle());
    // The earlier mask is read only after the undo, so the test shows that undo changes the mask
    // and that redo brings the lasso's result back exactly.
    const std::vector<uint8_t> before = pixels(selection);
    EXPECT_NE(before, after);
    redo(lastHandle());
    EXPECT_EQ(pixels(selection), after);
}

TEST_F(PaintUndoTest, TurningTheCanvasIsUndoneByTheOppositeTurn) {
    std::vector<float> fractions;
    auto onProgress = [](void* context, float f) { static_cast<std::vector<float>*>(context)->push_back(f); };
    const std::vector<uint8_t> t0 = pixels(top);
    pm.RotateCanvas90(true, slot, onProgress, &fractions);
    ASSERT_EQ(list.GetCount(), 1);
    ASSERT_FALSE(fractions.empty());
    // The last progress reported is 0.98 and not 1, so a caller that waits for 1 to close its
    // display would wait in vain.
    EXPECT_FLOAT_EQ(fractions.back(), 0.98f);
    EXPECT_EQ(pm.GetLayerStack(slot), stack);  // no snapshot: the layers turn where they are
    const std::vector<uint8_t> t1 = pixels(top);
    EXPECT_NE(t1, t0);
    EXPECT_TRUE(undo(lastHandle()));
    EXPECT_EQ(pm.GetLayerStack(slot), stack);
    // Turning back must reproduce every pixel, as no copy of the old picture exists to fall back
    // on. This works for quarter turns because they only move pixels.
    EXPECT_EQ(pixels(top), t0);
    EXPECT_TRUE(redo(lastHandle()));
    EXPECT_EQ(pixels(top), t1);
}

TEST_F(PaintUndoTest, TurningACanvasWithAStencilIsUndoneAsAWholeStack) {
    // The turn applies the stencil to the colour pixels, which no opposite turn takes back.
    const uint8_t half = 128;
    top->stencilImage->fillTile(60, 60, 0, 20, 20, 1, &half, nullptr, nullptr);
    const std::vector<uint8_t> t0 = pixels(top);
    pm.RotateCanvas90(true, slot, nullptr, nullptr);
    ASSERT_EQ(list.GetCount(), 1);
    LayerStack* turned = pm.GetLayerStack(slot);
    // With a stencil the manager takes a stack snapshot, so the turned layers are in a new stack
    // and the fixture's pointers still name the unturned one.
    EXPECT_NE(turned, stack);
    undo(lastHandle());
    EXPECT_EQ(pm.GetLayerStack(slot), stack);
    EXPECT_EQ(pixels(top), t0);
    redo(lastHandle());
    EXPECT_EQ(pm.GetLayerStack(slot), turned);
}

// Random documents turned, undone and redone: every layer's pixels over its data box, the box, the exact
// position, the canvas origin and the flattened picture come back as they were before the turn and after
// it. A document with a stencil goes through the stack snapshot, which puts the old objects back; the
// others through the opposite turn, which must give the same.
class QuarterTurnUndoTest : public PaintUndoTest {
protected:
    struct State {
        std::vector<int64_t> handles;
        std::vector<float> positions;
        std::vector<ilTile> boxes;
        std::vector<std::vector<uint8_t>> layerPixels;
        int32_t origin[2] = {0, 0};
        std::vector<uint8_t> flat;
        // The number of boxes is compared before sameBoxes runs, and the && stops there on a
        // difference. Without that order the index into the other state's boxes could run past its
        // end.
        bool operator==(const State& o) const {
            auto sameBoxes = [&] {
                for (size_t i = 0; i < boxes.size(); ++i) {
                    const ilTile &a = boxes[i], &b = o.boxes[i];
                    if (a.x != b.x || a.y != b.y || a.nx != b.nx || a.ny != b.ny) return false;
                }
                return true;
            };
            return handles == o.handles && positions == o.positions && boxes.size() == o.boxes.size() &&
                   sameBoxes() && layerPixels == o.layerPixels && origin[0] == o.origin[0] &&
                   origin[1] == o.origin[1] && flat == o.flat;
        }
    };

    State capture(int32_t at) {
        State state;
        LayerStack* s = pm.GetLayerStack(at);
        const int32_t count = s->LayerCount(true);
        for (int32_t i = 1; i <= count; ++i) {
            Layer* layer = s->LayerAt(i, true, 0);
            state.handles.push_back(layer->handle);
            state.positions.push_back(layer->positionX);
            state.positions.push_back(layer->positionY);
            // Stays empty for a layer without a smart colour image. An empty box then gives an
            // empty pixel buffer, so the layer still takes its place in every list.
            ilTile box{0, 0, 0, 0, 0, 1};
            if (ilSmartImage* image = ilSmartImage::isSmartImage(layer->colorImage.get())) {
                image->getDataBounds(box);
            }
            state.boxes.push_back(box);
            state.layerPixels.push_back(box.isEmpty() ? std::vector<uint8_t>() : pixels(layer->colorImage.get(), box));
        }
        state.origin[0] = s->canvasOriginX;
        state.origin[1] = s->canvasOriginY;
        om::RefPtr<ilImage> flat = pm.FlattenLayerStack(at, 0);
        flat->validate();
        const ilTile canvas = s->GetCanvasRect();
        state.flat = pixels(flat.get(), canvas);
        return state;
    }

    // A stack of up to five layers (two of them in a group now and then) over a canvas of random size
    // and origin: solid blocks over whole pages, noise, empty layers, fractional positions.
    int32_t randomDocument(std::mt19937& rng, bool withStencil) {
        auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        host.width = between(1, 300);
        host.height = between(1, 300);
        // The host's pixel buffer is resized together with its width and height, four bytes per
        // pixel, and before the stack is created, so the three agree for the new document.
        host.pixels.assign(size_t(host.width) * size_t(host.height) * 4, 0);
        const int32_t at = pm.CreateLayerStack(nullptr);
        LayerStack* s = pm.GetLayerStack(at);
        s->SetCanvasOrigin(between(-100, 100), between(-100, 100));
        const int layers = between(1, 5);
        int64_t group = -1;
        if (layers >= 3 && between(0, 1) == 1) {
            group = pm.AddLayerGroup(omString::IString(u"Group"), false, at, -1, -2, true);
        }
        for (int k = 0; k < layers; ++k) {
            // The first two layers go into the group when there is one. Groups are made only for
            // documents of at least three layers, so at least one layer stays outside.
            const int64_t parent = group >= 0 && k < 2 ? group : -1;
            const int64_t handle = pm.AddLayer(nullptr, nullptr, false, 0, false, at, 0, 0, false, false, -2, false,
                                               parent, true);
            Layer* layer = s->LayerAt(s->IndexOfHandle(handle, true, 0), true, 0);
            // Kind 0 leaves the layer empty, 1 fills a solid block, and 2 and 3 both write noise,
            // which makes noise twice as likely as either of the others.
            const int kind = between(0, 3);
            const int32_t x = between(-200, 300), y = between(-200, 300);
            const int32_t w = between(1, 300), h = between(1, 300);
            if (kind == 1) {
                const uint8_t solid[4] = {uint8_t(between(0, 255)), 40, 90, 255};
                // Masking with ~127 rounds down to a multiple of 128, also below zero: 300 becomes
                // 256 and -200 becomes -256. The block of 256 by 128 therefore covers exactly two
                // whole pages.
                layer->colorImage->fillTile(x & ~127, y & ~127, 0, 256, 128, 1, solid, nullptr, nullptr);
            } else if (kind >= 2) {
                std::vector<uint8_t> noise(size_t(w) * size_t(h) * 4);
                for (uint8_t& v : noise) v = uint8_t(rng());
                layer->colorImage->setTile(x, y, 0, w, h, 1, noise.data(), x, y, 0, w, h, 1, nullptr);
            }
            // Quarters of a pixel between -50 and 50, which floats hold exactly, so the positions
            // can be compared for equality after the turns.
            layer->SetPosition(float(between(-200, 200)) / 4.0f, float(between(-200, 200)) / 4.0f);
        }
        if (withStencil) {
            Layer* layer = s->LayerAt(s->LayerCount(true), true, 0);
            const uint8_t half = 128;
            layer->EnsureStencilImage();
            layer->stencilImage->fillTile(0, 0, 0, 50, 40, 1, &half, nullptr, nullptr);
        }
        return at;
    }
};

TEST_F(QuarterTurnUndoTest, UndoAndRedoGiveBackTheExactDocumentsOnEitherPath) {
    std::mt19937 rng(20261229);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const bool withStencil = round % 6 == 5;
        const bool direction = round % 2 == 0;
        const int32_t at = randomDocument(rng, withStencil);
        LayerStack* original = pm.GetLayerStack(at);
        const State before = capture(at);
        const int records = list.GetCount();
        pm.RotateCanvas90(direction, at, nullptr, nullptr);
        ASSERT_EQ(list.GetCount(), records + 1);
        // Tells which path was taken: the same stack object means the layers were turned in place,
        // another one means a snapshot was made. The documents with a stencil, every sixth round,
        // must take the second.
        EXPECT_EQ(pm.GetLayerStack(at) == original, !withStencil);
        const State turned = capture(at);
        for (int cycle = 0; cycle < 2; ++cycle) {
            undo(lastHandle());
            EXPECT_TRUE(capture(at) == before);
            redo(lastHandle());
            EXPECT_TRUE(capture(at) == turned);
        }
        // Undo is suspended so that deleting the document does not add a snapshot of it to the
        // list. The earlier setting is restored rather than assumed to be off.
        const bool wasSuspended = pm.SetUndoSuspended(true);
        pm.DeleteLayerStack(at);
        pm.SetUndoSuspended(wasSuspended);
    }
}

TEST_F(PaintUndoTest, CanFillAtHoldsTheCanvasEdges) {
    const ilTile canvas = stack->GetCanvasRect();
    ASSERT_FALSE(canvas.isEmpty());
    // Static so that the hook's lambda, which captures nothing, can reach it. A static keeps its
    // value between runs in one process, hence the separate reset.
    static int messages = 0;
    messages = 0;
    platformHooks.message = [](const char* text, int32_t, int32_t, int32_t) {
        messages += std::strstr(text, "No image layer present.") != nullptr;
    };
    EXPECT_TRUE(pm.CanFillAt(canvas.x + canvas.nx, canvas.y, top->handle, slot));
    // The far edge itself still counts as inside: for a canvas of 100 columns from 0, x = 100 is
    // accepted and 101 is not.
    EXPECT_FALSE(pm.CanFillAt(canvas.x + canvas.nx + 1, canvas.y, top->handle, slot));
    EXPECT_FALSE(pm.CanFillAt(0, 0, top->handle, slot + 1));
    EXPECT_EQ(messages, 1);
    platformHooks.message = nullptr;
}

TEST_F(PaintUndoTest, SamplingReadsTheCurrentLayerAndRecordsNothing) {
    pm.SetCurrentLayerStack(slot);
    // Holding a reference keeps the old object alive, so a new one cannot be given the same
    // address and the comparison of pointers below is meaningful.
    const om::RefPtr<ImagePaintObj> before = pm.GetPaintParams().secondaryPaintSource;
    EXPECT_TRUE(pm.SampleLayerPatch(100, 100, 16, slot));
    EXPECT_TRUE(pm.PickUpSecondaryPaintSource(100, 100, 8, 0, 1, slot));
    EXPECT_NE(pm.GetPaintParams().secondaryPaintSource.get(), before.get());
    EXPECT_TRUE(pm.PickUpPaintSource(100, 100, 8, 0, 1, slot));
    EXPECT_TRUE(pm.GetPaintParams().paintSource);
    // The next slot holds no stack, so picking up and sampling there give false instead of reading
    // from the current stack.
    EXPECT_FALSE(pm.PickUpPaintSource(100, 100, 8, 0, 1, slot + 1));
    EXPECT_FALSE(pm.SampleLayerPatch(100, 100, 16, slot + 1));
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
