// Random documents holding every kind of layer (paint, groups nested and collapsed, pass-through, masks,
// fill values, text, labels, clipping, hidden, locked, transparency-preserving, off the canvas) through a
// save and a read into a fresh stack; and saves of one killed at random moments, each leaving the old
// file or the whole new one, and no temporary once the document is opened again.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "PaintManagerDocumentFixture.h"

using namespace tiffdocument;

namespace {

constexpr int32_t kModes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                              12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 34, 35};

// The kill test starts this program again as the writer: it names the document to load, the file to save
// it to for ever and the pipe to say it is ready on.
constexpr const char* kWriterSource = "QS_TIFF_KILL_SOURCE";
constexpr const char* kWriterTarget = "QS_TIFF_KILL_TARGET";
constexpr const char* kWriterReady = "QS_TIFF_KILL_READY";

class LayeredTiffRandomDocument : public PaintManagerDocument {
protected:
    // A random document in the source stack.
    void build(uint32_t seed) {
        std::mt19937 random(seed);
        const auto chance = [&](int percent) { return int(random() % 100) < percent; };
        const auto between = [&](int32_t low, int32_t high) {
            return low + int32_t(random() % uint32_t(high - low + 1));
        };
        LayerStack& stack = stackOf(source);
        std::vector<std::pair<int64_t, int32_t>> groups;  // handle, depth
        const int32_t count = between(4, 14);
        for (int32_t k = 0; k < count; ++k) {
            int64_t parent = 0;
            int32_t depth = 0;
            if (!groups.empty() && chance(50)) {
                std::tie(parent, depth) = groups[random() % groups.size()];
            }
            const std::string name = "Layer " + std::to_string(k);
            const int32_t x = between(-20, kCanvas - 10), y = between(-20, kCanvas - 10);
            const int32_t w = between(1, 90), h = between(1, 90);
            const int32_t index =
                parent != 0 ? stack.GroupChildCount(parent, false) : stack.LayerCount(false);
            int64_t layer = 0;
            bool group = false;
            switch (between(0, 6)) {
                case 0:
                    if (depth < 4) {
                        group = true;
                        layer = stack.AddLayerGroup(text(name.c_str()), parent, index, false);
                        groups.emplace_back(layer, depth + 1);
                        pm.SetGroupExpanded(layer, chance(50), source);
                        pm.SetLayerBlendMode(chance(40) ? LayerBlend::kPassThrough : 0, layer, source);
                        break;
                    }
                    [[fallthrough]];
                case 1: {
                    layer = addPaint(source, name.c_str(), x, y, w, h, int32_t(seed) + k, parent);
                    break;
                }
                case 2: {
                    const uint8_t value = uint8_t(between(0, 255));
                    om::RefPtr<ilSmartImage> values(new ilSmartImage(ilPixel(ilUChar, 1, &value)));
                    std::vector<uint8_t> ramp(size_t(w) * size_t(h));
                    for (size_t n = 0; n < ramp.size(); ++n) {
                        ramp[n] = uint8_t(n * 7 + seed);
                    }
                    values->setTile(x, y, 0, w, h, 1, ramp.data(), x, y, 0, w, h, 1, nullptr);
                    stack.AddLayer(values.get(), nullptr, false, false, false, false, 0, index, false, 0, 0,
                                   false, parent, false);
                    layer = stack.currentLayer->handle;
                    stack.currentLayer->SetName(text(name.c_str()));
                    break;
                }
                case 3: {
                    // A fill value (premultiplied), with or without pixels of its own.
                    const uint8_t alpha = uint8_t(between(1, 255));
                    const uint8_t value[4] = {uint8_t(between(0, alpha)), uint8_t(between(0, alpha)),
                                              uint8_t(between(0, alpha)), alpha};
                    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, value)));
                    if (chance(50)) {
                        om::RefPtr<ilSmartImage> patch = patternLayer(x, y, w, h, k);
                        std::vector<uint8_t> pixels = pixelsOf(patch.get(), x, y, w, h);
                        image->setTile(x, y, 0, w, h, 1, pixels.data(), x, y, 0, w, h, 1, nullptr);
                    }
                    stack.AddLayer(image.get(), nullptr, false, false, false, false, 0, index, false, 0, 0,
                                   false, parent, false);
                    layer = stack.currentLayer->handle;
                    stack.currentLayer->SetName(text(name.c_str()));
                    break;
                }
                case 4: {
                    layer = addPaint(source, name.c_str(), x, y, w, h, k, parent);
                    pm.SetLayerFlags(pm.GetLayerFlags(layer, source) | LayerFlags::kText, layer, source);
                    const std::string words = "words of " + name;
                    TextRunStyle style;
                    style.fontSize = float(between(6, 40));
                    const char* runs[1] = {words.c_str()};
                    const float at[2] = {float(x), float(y)};
                    om::RefPtr<LayerTextObj> object(new LayerTextObj(runs, &style, 1, 1, 1, 0, at));
                    pm.SetLayerTextObj(object.get(), layer, source);
                    break;
                }
                case 5: {
                    layer = addPaint(source, name.c_str(), x, y, w, h, k, parent);
                    om::RefPtr<ilKVMemoryImg> label = patternImage(between(1, 30), between(1, 20), k);
                    stack.FindLayerByHandle(layer)->SetLabelImage(label.get());
                    break;
                }
                default:
                    layer = addPaint(source, name.c_str(), 0, 0, w, h, k, parent);
                    pm.SetLayerPosition(Transform2D{}, float(-500 - x), float(kCanvas + 400 + y),
                                        indexOf(source, layer), source, false, true);
                    break;
            }
            const int32_t at = indexOf(source, layer);
            if (chance(50)) {
                pm.SetLayerOpacity(std::uniform_real_distribution<float>(0.0f, 1.0f)(random), at, source);
            }
            if (!group && chance(50)) {
                pm.SetLayerBlendMode(kModes[random() % std::size(kModes)], layer, source);
            }
            if (chance(20)) {
                pm.SetLayerVisible(false, at, source, 1);
            }
            if (chance(20)) {
                pm.SetLayerLocked(true, at, source);
            }
            if (chance(20)) {
                pm.SetLayerPreserveTransparency(1, at, source);
            }
            if (chance(25)) {
                pm.SetLayerClippingMask(true, at, source, true);
            }
            pm.SetLayerColorLabel(between(0, 7), at, source);
        }
        pm.SetCurrentLayer(between(1, stack.LayerCount(true)), source, false, false, true);
        // The flag words as a stack keeps them once it is rebuilt (a read rebuilds the target's).
        stack.UpdateLayerFlags();
    }

    static void expectSame(const std::vector<Seen>& before, const std::vector<Seen>& after) {
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < after.size(); ++k) {
            const Seen& want = before[k];
            const Seen& got = after[k];
            SCOPED_TRACE(want.name);
            expectSameProperties(want, got);
            // What lies off the canvas is not kept: the pixels over it come back.
            EXPECT_TRUE(got.onCanvas == want.onCanvas);
        }
    }

    // Each layer's text object as a line: its runs' texts and sizes ("" for a layer without one).
    std::vector<std::string> textsOf(int32_t slot) {
        std::vector<std::string> texts;
        LayerStack& stack = stackOf(slot);
        for (int32_t k = 1; k <= stack.LayerCount(true); ++k) {
            std::string line;
            if (const LayerTextObj* object = pm.GetLayerTextObj(stack.LayerAt(k, true)->handle, slot)) {
                for (int32_t r = 0; r < object->runCount; ++r) {
                    line += std::string(object->GetRunText(r)) + "@" +
                            std::to_string(object->GetRunStyle(r).fontSize) + ";";
                }
            }
            texts.push_back(line);
        }
        return texts;
    }

    std::vector<uint8_t> composite(int32_t slot) {
        om::RefPtr<ilImage> flat = pm.FlattenLayerStack(slot, 0);
        return flat ? pixelsOf(flat.get(), 0, 0, flat->getWidth(), flat->getHeight())
                    : std::vector<uint8_t>();
    }
};

TEST_F(LayeredTiffRandomDocument, EveryKindOfLayerComesBackWithAllItHolds) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        pm.RemoveAllLayers(source);
        pm.RemoveAllLayers(target);
        build(seed);
        const std::vector<Seen> before = describe(*access, source);
        ASSERT_TRUE(write(source));
        omImageFileDescriptor in;
        ASSERT_TRUE(read(target, in));
        expectSame(before, describe(*access, target));
        EXPECT_EQ(textsOf(target), textsOf(source));
        EXPECT_EQ(access->GetCurrentLayerIndex(target), access->GetCurrentLayerIndex(source));
        EXPECT_TRUE(composite(target) == composite(source));
        if (HasFailure()) {
            break;
        }
    }
}

// Run by the kill test only, as a program of its own: loads the document and saves it for ever, telling
// the test when it is ready and when each save is whole.
TEST_F(LayeredTiffRandomDocument, WriterForTheKillTest) {
    const char* from = std::getenv(kWriterSource);
    const char* to = std::getenv(kWriterTarget);
    const char* ready = std::getenv(kWriterReady);
    if (from == nullptr || to == nullptr || ready == nullptr) {
        GTEST_SKIP() << "runs only as the writer that the kill test starts";
    }
    path = from;
    omImageFileDescriptor in;
    ASSERT_TRUE(read(source, in));
    path = to;
    // One byte when ready, and one after each whole save.
    const char byte = 1;
    ASSERT_EQ(::write(std::atoi(ready), &byte, 1), 1);
    for (;;) {
        write(source);
        ASSERT_EQ(::write(std::atoi(ready), &byte, 1), 1);
    }
}

TEST_F(LayeredTiffRandomDocument, SavesKilledAtRandomMomentsLeaveTheOldOrTheNewDocumentWhole) {
    build(5);
    const std::vector<Seen> before = describe(*access, source);
    TempFolder elsewhere;
    const std::string reference = elsewhere.file("reference.tif");
    const std::string document = path;
    path = reference;
    ASSERT_TRUE(write(source));
    path = document;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(write(source));
    const auto once =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    // The old document is a real one, so that opening it clears what a killed save left.
    addPaint(target, "Old", 10, 10, 50, 50, 77);
    path = elsewhere.file("old.tif");
    ASSERT_TRUE(write(target));
    path = document;
    const std::string old = readBytes(elsewhere.file("old.tif"));

    const std::string program = "/proc/self/exe";
    const std::string filter = "--gtest_filter=LayeredTiffRandomDocument.WriterForTheKillTest";
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        environment.emplace_back(*e);
    }
    environment.push_back(std::string(kWriterSource) + "=" + reference);
    environment.push_back(std::string(kWriterTarget) + "=" + document);
    environment.emplace_back();  // the ready pipe, each round its own

    // Each round's writer and pipe, gone however the round ends.
    struct Round {
        pid_t child = -1;
        int ends[2] = {-1, -1};
        ~Round() {
            if (child > 0) {
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
            }
            for (int end : ends) {
                if (end >= 0) {
                    close(end);
                }
            }
        }
    };
    std::mt19937 random(91);
    int replaced = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        writeBytes(document, old);
        Round r;
        ASSERT_EQ(pipe(r.ends), 0);
        environment.back() = std::string(kWriterReady) + "=" + std::to_string(r.ends[1]);
        std::vector<char*> envp;
        for (std::string& e : environment) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        r.child = fork();
        ASSERT_GE(r.child, 0);
        if (r.child == 0) {
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        close(r.ends[1]);  // a writer that dies ends the reads below
        r.ends[1] = -1;
        char byte = 0;
        ASSERT_EQ(::read(r.ends[0], &byte, 1), 1) << "the writer did not start";
        // Every other round lets one save end first, so that kills in the middle of a save that replaces
        // a new document are tried too, and those rounds surely find a new document.
        if (round % 2 == 1) {
            ASSERT_EQ(::read(r.ends[0], &byte, 1), 1) << "the writer's save did not end";
        }
        usleep(useconds_t(random() % uint64_t(2 * once.count() + 1)));
        kill(r.child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(r.child, &status, 0), r.child);
        r.child = -1;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";

        // The file is the old one or reads back as the whole new one; opening it clears what the killed
        // save left.
        const bool isOld = readBytes(document) == old;
        replaced += isOld ? 0 : 1;
        pm.RemoveAllLayers(target);
        omImageFileDescriptor in;
        ASSERT_TRUE(read(target, in));
        if (isOld) {
            ASSERT_EQ(describe(*access, target).size(), 1u);
        } else {
            expectSame(before, describe(*access, target));
        }
        EXPECT_EQ(run("ls -A '" + folder.path() + "'"), "document.tif\n");
    }
    // Half the rounds killed the writer after a whole save, so the check of a new document above ran.
    EXPECT_GE(replaced, 8);
}

}  // namespace
