// A seeded walk of random edits of the user library (brushes made, copied, edited, reset and deleted;
// sets made, renamed, moved and deleted; brushes moved between sets; the current set chosen), checked
// after every edit and after every reopen against a plain model of what the user should see.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>

#include "Brushes/Database/Library/BrushScratchFolders.h"
#include "KillHarness.h"
#include "WholeLibraryFixture.h"

using namespace brushtest;

namespace {

// Applies the same random edit to a real BrushPresetDatabase and to a Model of plain containers,
// then turns both into lists of text lines and compares them. Walker::step makes the edit on both
// sides and returns the library's answer beside the one the model predicts. Model::picture and
// libraryPicture must write the same format, character for character. What an edit does depends on
// the Walker, the Model and the id counter g_nextId, so the test that kills a child copies all
// three to replay one edit elsewhere. The fixture installs the id maker and the brush maker before
// a test opens a library.
om::RefPtr<BrushPreset>& plainBrushOf(om::RefPtr<BrushPreset>& holder, std::uint32_t mediaType, bool) {
    holder = new BrushPreset();
    holder->setMediaType(static_cast<std::int32_t>(mediaType));
    holder->setAngle(7);
    return holder;
}

struct Values {
    int angle = 0;
    std::string name;  // the personalized name
    bool operator==(const Values&) const = default;
};

// For a new or duplicated brush, defaults are the values it was made with. A reset copies defaults
// over now.
struct ModelBrush {
    Values now;
    Values defaults;
    bool factory = false;
    bool edited = false;  // a factory brush with a user copy
};

// The order of items is the order shown. One id may stand in several sets, as "shared" does, and
// all of them then refer to the same ModelBrush.
struct ModelSet {
    std::string uuid;
    std::string name;
    std::string personalizedName;
    std::vector<std::string> items;
};

// What the user should see, kept with plain containers.
struct Model {
    // Each id in a set's items needs an entry here, because picture() looks it up with at(), which
    // throws for an unknown id. Entries of factory brushes stay even when no set holds them.
    std::map<std::string, ModelBrush> brushes;
    std::vector<ModelSet> sets;
    std::string current;  // the stored current set name; empty: none stored yet

    // Gives the first holder in the present order of the sets, or -1 when no set has the brush.
    int setHolding(const std::string& id) const {
        for (std::size_t s = 0; s < sets.size(); ++s) {
            for (const std::string& item : sets[s].items) {
                if (item == id) {
                    return static_cast<int>(s);
                }
            }
        }
        return -1;
    }
    // The set a move takes the brush from: the factory sets in their shipped order (F0..F3) first.
    int moveSource(const std::string& id) const {
        // The loop runs to the end and keeps the smallest uuid, so moving sets about does not
        // change the result. With the order F3 F0 F1 F2, "shared" is still taken from F1, while
        // setHolding would give F3. Sets made by the walk have uuids beginning with U and count
        // only when no factory set holds the brush.
        int found = -1;
        for (std::size_t s = 0; s < sets.size(); ++s) {
            const bool factory = sets[s].uuid.size() == 2 && sets[s].uuid[0] == 'F';
            if (factory && std::find(sets[s].items.begin(), sets[s].items.end(), id) != sets[s].items.end() &&
                (found < 0 || sets[s].uuid < sets[static_cast<std::size_t>(found)].uuid)) {
                found = static_cast<int>(s);
            }
        }
        return found >= 0 ? found : setHolding(id);
    }
    // A custom brush in no set is gone; a factory brush stays in the library.
    void dropIfUnheld(const std::string& id) {
        // Call this after the id has left the set's items; before that, setHolding still finds it
        // and nothing is dropped.
        auto found = brushes.find(id);
        if (found != brushes.end() && !found->second.factory && setHolding(id) < 0) {
            brushes.erase(found);
        }
    }
    // The id must not refer to an element of set.items: it is read again after the erase has
    // shifted or destroyed those strings.
    void removeItem(ModelSet& set, const std::string& id) {
        std::erase(set.items, id);
        dropIfUnheld(id);
    }
    // The stored name while a set has it; else the first set's (none without sets).
    std::string currentName() const {
        // Deleting a set leaves current as it is, so a stored name may have no set. The fallback
        // is worked out here on each call and is not stored.
        for (const ModelSet& set : sets) {
            if (!current.empty() && set.name == current) {
                return current;
            }
        }
        return sets.empty() ? std::string() : sets.front().name;
    }
    // A set line reads like "F0 Factory 0|: f00@5'' f01@15'' f02@25''": uuid, name, personalized
    // name after the bar, then each brush with its angle and its quoted personalized name.
    std::vector<std::string> picture() const {
        std::vector<std::string> out;
        for (const ModelSet& set : sets) {
            std::string line = set.uuid + " " + set.name + "|" + set.personalizedName + ":";
            for (const std::string& id : set.items) {
                const Values& v = brushes.at(id).now;
                line += " " + id + "@" + std::to_string(v.angle) + "'" + v.name + "'";
            }
            out.push_back(line);
        }
        out.push_back("current " + currentName());
        // The uuid is looked up separately from the name, so that a library whose current name and
        // current set disagree gives a different picture.
        std::string shown = sets.empty() ? "<none>" : sets.front().uuid;
        for (const ModelSet& set : sets) {
            if (set.name == currentName()) {
                shown = set.uuid;
                break;
            }
        }
        out.push_back("current set " + shown);
        // Whether a name is stored shows only once the first set changes: a killed change that would have
        // stored the first set's name looks the same as one that stored nothing.
        out.push_back("stored " + current);
        return out;
    }
};

std::vector<std::string> libraryPicture(BrushPresetDatabase& library) {
    std::vector<std::string> out;
    for (std::size_t s = 0; s < library.brushSetCount(); ++s) {
        om::RefPtr<BrushPresetSet> set = library.brushSetAt(s);
        std::string line = u8(set->uuid) + " " + u8(set->name) + "|" + u8(set->personalizedName) + ":";
        for (std::size_t b = 0; b < set->brushCount(); ++b) {
            om::RefPtr<BrushPreset> brush = set->brushAt(b);
            // A set item whose brush cannot be had is written out instead of skipped, so the
            // comparison fails and the message names the id.
            if (!brush) {
                line += " <missing " + u8(set->items[b]->brushId) + ">";
                continue;
            }
            // The cast to int drops nothing for the angles used here, which are whole numbers.
            line += " " + u8(brush->getId()) + "@" + std::to_string(static_cast<int>(brush->getAngle())) +
                    "'" + u8(brush->getPersonalizedName()) + "'";
        }
        out.push_back(line);
    }
    out.push_back("current " + u8(library.currentBrushSetName()));
    om::RefPtr<BrushPresetSet> current = library.currentBrushSet();
    out.push_back("current set " + (current ? u8(current->uuid) : std::string("<none>")));
    // Read from the configuration and not from currentBrushSetName(), which gives a name even when
    // none is stored.
    out.push_back("stored " + u8(library.deepestLibrary()->configurations().quickBrushSet()));
    return out;
}

// Factory sets F0..F3 with three brushes each, every brush with its factory twin; the brush "shared"
// is in F1 and F3.
void makeWalkFactory(const std::string& file, Model& model) {
    // Fills the file and the model in the same pass. The ASSERT macros return from this function
    // alone, so a caller has to look at HasFatalFailure() before it goes on.
    BrushPresetDatabase db;
    ASSERT_TRUE(db.open(u16(file), omString::IString()));
    ASSERT_EQ(db.beginTransaction(), SQLITE_OK);
    for (int s = 0; s < 4; ++s) {
        ModelSet set{"F" + std::to_string(s), "Factory " + std::to_string(s), "", {}};
        for (int b = 0; b < 3; ++b) {
            const bool shared = (s == 1 && b == 2) || (s == 3 && b == 0);
            const std::string id = shared ? "shared" : "f" + std::to_string(s) + std::to_string(b);
            // Each angle tells which brush it belongs to: f00 has 5, f10 has 35 and f32 has 10 *
            // 11 + 5 = 115. The formula always ends in 5, so the 3 of "shared" cannot be mistaken
            // for another brush.
            const int angle = shared ? 3 : 10 * (3 * s + b) + 5;
            // "shared" comes up twice, at F1 and at F3. Its rows are written the first time only,
            // while both sets list its id.
            if (model.brushes.count(id) == 0) {
                om::RefPtr<BrushPreset> brush = preset(id, static_cast<float>(angle));
                writeBrush(db.brushTable(false, false), *brush);
                writeBrush(db.brushTable(true, false), *brush);
                model.brushes[id] = ModelBrush{{angle, ""}, {angle, ""}, true, false};
            }
            set.items.push_back(id);
        }
        for (bool factory : {false, true}) {
            writeSet(db, factory, set.uuid, set.name, s + 1, 0, set.items);
        }
        model.sets.push_back(set);
    }
    ASSERT_EQ(db.commitTransaction(), SQLITE_OK);
}

// Ids that a test can set back, so that a change replayed elsewhere makes the same ids.
int g_nextId = 0;

omString::IString& replayableId(omString::IString& out) {
    // The count goes up before it is printed, so a count of 0 gives ID00000001. Setting g_nextId
    // back to an earlier value makes the following ids come out the same again.
    out.sprintf(u"ID%08d", ++g_nextId);
    return out;
}

class LibraryWalk : public ::testing::Test {
protected:
    void SetUp() override {
        BrushPresetDatabase::initializeModule(&replayableId, nullptr);
        BrushPresetDatabase::setMediaTypeBrushMaker(&plainBrushOf);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp.
        BrushPresetDatabase::setMediaTypeBrushMaker(nullptr);
        BrushPresetDatabase::releaseModule();
    }
};

// One random edit of the library and of the model, chosen and placed by the random source; the same
// source, names, ids and files make the same edit.
struct Walker {
    // Kinds run from 0 to 12. Kind 11 has no case label of its own in step() and falls to the
    // default, which chooses the current set. A new kind needs this count changed, and the range
    // that the long walk draws from.
    static constexpr int kKinds = 13;
    static constexpr int kResetLibrary = 12;
    struct Step {
        std::string what;
        bool answer = false;
        // The starting values disagree on purpose: a step that returns early, because the library
        // lacks a brush or set the model has, fails the caller's comparison of answer and
        // expected.
        bool expected = true;
    };
    unsigned seed;
    // Copying a Walker copies the state of this generator and the name counter, so the copy goes
    // on to draw the same numbers and make the same names.
    std::mt19937 random;
    int names = 0;
    Model factory;  // what the library shows before the user changed anything

    explicit Walker(unsigned s) : seed(s), random(s) {}
    // An empty range gives 0 without drawing a number. How many numbers a step uses thus depends
    // on the model, and a replay must start from an equal model.
    std::size_t pick(std::size_t n) {
        return n == 0 ? std::size_t(0) : static_cast<std::size_t>(random() % n);
    }
    // A place in a list of n: -1 (the end) or 0..n.
    int place(std::size_t n) { return static_cast<int>(pick(n + 2)) - 1; }
    std::string freshName() { return "n" + std::to_string(seed) + "_" + std::to_string(++names); }
    static void insertAt(std::vector<std::string>& items, int index, const std::string& id) {
        items.insert(index < 0 ? items.end() : items.begin() + index, id);
    }
    // A brush held by two sets is listed twice and so is twice as likely to be picked. With no
    // brush in any set, id is left alone and the answer is false.
    bool shownBrush(const Model& model, std::string& id) {
        std::vector<std::string> ids;
        for (const ModelSet& set : model.sets) {
            ids.insert(ids.end(), set.items.begin(), set.items.end());
        }
        if (ids.empty()) {
            return false;
        }
        id = ids[pick(ids.size())];
        return true;
    }

    // The order of the draws is part of the result: adding, removing or swapping a pick() or
    // freshName() changes all the steps that follow for a given seed.
    Step step(BrushPresetDatabase& library, Model& model, int kind) {
        Step result;
        std::string what;
        std::string id;
        bool answer = false;
        bool expected = true;
        const std::size_t setCount = model.sets.size();
        const std::size_t s = pick(setCount);
        // Points into model.sets, so it must not be used once a case has inserted or erased a set
        // or replaced the model.
        ModelSet* set = setCount != 0 ? &model.sets[s] : nullptr;
        // Without sets the pointer is null and most cases would dereference it. Making a set and
        // resetting the library are the two kinds that can do without one.
        if (setCount == 0 && kind != 4 && kind != kResetLibrary) {
            kind = 4;
        }
        switch (kind) {
            case 0: {
                what = "new brush";
                const int index = place(set->items.size());
                expected = index <= static_cast<int>(set->items.size());
                const std::string name = freshName();
                om::RefPtr<BrushPreset> made =
                    library.newCustomBrush(2, u16(set->uuid), u16(name), index, u"");
                answer = made != nullptr;
                if (answer) {
                    id = u8(made->getId());
                    insertAt(set->items, index, id);
                    // The 7 is the angle that plainBrushOf gives; the two must change together.
                    model.brushes[id] = ModelBrush{{7, name}, {7, name}, false, false};
                }
                break;
            }
            case 1: {
                what = "duplicate brush";
                if (!shownBrush(model, id)) {
                    expected = false;
                    break;
                }
                const int index = place(set->items.size());
                expected = index <= static_cast<int>(set->items.size());
                const std::string name = freshName();
                // The drawn flag is not kept in the model, so the copy must show the same angle
                // and name whichever way it falls.
                om::RefPtr<BrushPreset> made =
                    library.duplicateBrush(u16(id), u16(set->uuid), u16(name), index, pick(2) == 1, u"");
                answer = made != nullptr;
                if (answer) {
                    const std::string copy = u8(made->getId());
                    insertAt(set->items, index, copy);
                    // The copy starts from the present angle and takes it as its own default. A
                    // factory brush shipped with 5 and edited to 90 gives a copy that a reset
                    // brings back to 90.
                    const Values values{model.brushes.at(id).now.angle, name};
                    model.brushes[copy] = ModelBrush{values, values, false, false};
                    id += " as " + copy;
                }
                break;
            }
            // Two kinds share this edit, so the long walk makes it twice as often as any other.
            case 2:
            case 3: {
                what = "edit brush";
                if (!shownBrush(model, id)) {
                    expected = false;
                    break;
                }
                om::RefPtr<BrushPreset> brush = library.findBrush(u16(id));
                if (!brush) {
                    result.what = "edit brush: no brush " + id;
                    return result;
                }
                // Values in braces are evaluated from left to right, so the angle is drawn before
                // the name on every compiler. As plain function arguments their order would be
                // open, and the walk could differ between builds.
                const Values values{static_cast<int>(pick(360)), pick(3) == 0 ? std::string() : freshName()};
                brush->setAngle(static_cast<float>(values.angle));
                brush->setPersonalizedName(u16(values.name));
                answer = library.saveBrush(brush.get(), brush->getTable());
                ModelBrush& modelBrush = model.brushes.at(id);
                modelBrush.now = values;
                // Stays false for a custom brush. For a factory brush it records that there is now
                // something to reset, even if the new values happen to equal the old ones.
                modelBrush.edited = modelBrush.factory;
                break;
            }
            case 4: {
                what = "new set";
                const int index = place(setCount);
                const std::string name = freshName();
                // The leading U keeps moveSource from taking this set for a factory set.
                const std::string uuid = "U" + name;
                expected = index <= static_cast<int>(setCount);
                answer = library.addBrushSet(u16(name), u"", u16(uuid), index, -1) != nullptr;
                if (answer) {
                    model.sets.insert(index < 0 ? model.sets.end() : model.sets.begin() + index,
                                      ModelSet{uuid, name, "", {}});
                }
                break;
            }
            case 5: {
                what = "rename set " + set->uuid;
                const std::string name = pick(4) == 0 ? std::string() : freshName();
                om::RefPtr<BrushPresetSet> shown = library.brushSetAt(s);
                if (!shown) {
                    result.what = "rename set: no set " + set->uuid;
                    return result;
                }
                // Only the personalized name changes. The current set is matched by name, so a
                // rename does not affect which set is current.
                shown->personalizedName = u16(name);
                answer = library.saveBrushSet(shown.get(), nullptr);
                set->personalizedName = name;
                break;
            }
            case 6: {
                const std::size_t target = pick(setCount + 2);
                what = "move set " + std::to_string(s) + " to " + std::to_string(target);
                answer = library.moveBrushSet(s, target);
                // The target is a place in the list as it stands before the move, and anything
                // past the end means the end. For set 1 of 4, targets 1 and 2 leave it where it is
                // and the library must answer false; targets 4 and 5 both put it last.
                const std::size_t to = std::min(target, setCount);
                expected = to != s && to != s + 1;
                if (expected) {
                    // An accepted move stores the current name if none was stored, so the current
                    // set stays the same when another set becomes the first. This has to be worked
                    // out before the order changes.
                    if (model.current.empty()) {
                        model.current = model.currentName();
                    }
                    ModelSet moved = *set;
                    // Inserting comes before erasing. If the new place is in front of s, the old
                    // entry has slid to s + 1; otherwise it is still at s.
                    model.sets.insert(model.sets.begin() + static_cast<std::ptrdiff_t>(to), moved);
                    model.sets.erase(model.sets.begin() + static_cast<std::ptrdiff_t>(to < s ? s + 1 : s));
                }
                break;
            }
            case 7: {
                what = "delete set " + set->uuid;
                answer = library.deleteBrushSet(s, true);
                // Copied because the erase below destroys the set or moves another one into its
                // place. The set must be gone before dropIfUnheld runs, or it would still count as
                // a holder.
                const std::vector<std::string> items = set->items;
                model.sets.erase(model.sets.begin() + static_cast<std::ptrdiff_t>(s));
                for (const std::string& item : items) {
                    model.dropIfUnheld(item);
                }
                break;
            }
            case 8: {
                what = "delete brush";
                if (!shownBrush(model, id)) {
                    expected = false;
                    break;
                }
                answer = library.deleteBrush(u16(id));
                // The brush leaves only the first set that holds it, so "shared" stays in its
                // other set. The id came from shownBrush, so setHolding cannot give -1 here.
                model.removeItem(model.sets[static_cast<std::size_t>(model.setHolding(id))], id);
                break;
            }
            case 9: {
                if (!shownBrush(model, id)) {
                    what = "move brush";
                    expected = false;
                    break;
                }
                ModelSet& source = model.sets[static_cast<std::size_t>(model.moveSource(id))];
                const int index = place(set->items.size());
                what = "move brush to " + set->uuid + " at " + std::to_string(index);
                answer = library.moveBrush(u16(id), s, index);
                const int count = static_cast<int>(set->items.size());
                if (&source == set) {
                    const int current = static_cast<int>(std::find(set->items.begin(), set->items.end(), id) -
                                                         set->items.begin());
                    // Unlike a set move that changes nothing, a brush move within its own set that
                    // changes nothing is still answered with true.
                    expected = index <= count;
                    // The index counts places before the brush is taken out, so the place right
                    // behind it changes nothing, nor does the end for the last brush. With a b c,
                    // moving a to 2 first gives a b a c, and erasing place 0 leaves b a c. Moving
                    // c to 0 gives c a b c, and place 3 is erased.
                    if (expected && index != current + 1 && !(index == -1 && current == count - 1)) {
                        insertAt(set->items, index, id);
                        set->items.erase(set->items.begin() +
                                         (index >= 0 && index <= current ? current + 1 : current));
                    }
                } else {
                    // A set takes no second entry of a brush it already holds: moving "shared"
                    // from F1 to F3 is refused and both sets keep it.
                    expected = index <= count &&
                               std::find(set->items.begin(), set->items.end(), id) == set->items.end();
                    if (expected) {
                        std::erase(source.items, id);
                        insertAt(set->items, index, id);
                    }
                }
                break;
            }
            case 10: {
                what = "reset brush";
                if (!shownBrush(model, id)) {
                    expected = false;
                    break;
                }
                answer = library.resetBrushToDefaults(u16(id), 0, BrushPreset::kCopyAll);
                ModelBrush& modelBrush = model.brushes.at(id);
                // A factory brush without a user copy has nothing to reset, and the library
                // answers false. A custom brush can be reset at any time.
                expected = !modelBrush.factory || modelBrush.edited;
                if (expected) {
                    modelBrush.now = modelBrush.defaults;
                    modelBrush.edited = false;
                }
                break;
            }
            case kResetLibrary:
                what = "reset the library";
                answer = library.resetToFactoryDefaults();
                // Also brings back the empty stored name. The name and id counters are not part of
                // the model and go on counting, so later edits do not repeat earlier names.
                model = factory;
                break;
            default: {
                what = "current set " + set->name;
                answer = library.setCurrentBrushSet(u16(set->name));
                model.current = set->name;
                break;
            }
        }
        result.what = what + " " + id;
        result.answer = answer;
        result.expected = expected;
        return result;
    }
};

}  // namespace

TEST_F(LibraryWalk, RandomEditsWithReopensAgreeWithAPlainModel) {
    for (unsigned seed : {11u, 12u, 13u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Layered layered(false);
        Model model;
        makeWalkFactory(layered.factoryFile, model);
        layered.open();
        if (HasFatalFailure()) {
            return;
        }
        BrushPresetDatabase& library = layered.library;
        // Checked once before any edit, so a difference in the starting library is not blamed on
        // the first step.
        ASSERT_EQ(libraryPicture(library), model.picture());
        Walker walker(seed);
        walker.factory = model;
        const int kSteps = 700;
        int done = 0;
        for (int step = 0; step < kSteps; ++step) {
            // A reset comes about once in 150 steps, some four or five times in a walk; more
            // often, and the library would hardly move away from its starting state. Otherwise the
            // kinds 0 to 11 are equally likely.
            const Walker::Step made = walker.step(
                library, model,
                walker.pick(150) == 0 ? Walker::kResetLibrary : static_cast<int>(walker.pick(12)));
            ASSERT_EQ(made.answer, made.expected) << "step " << step << ": " << made.what;
            done += made.answer ? 1 : 0;
            ASSERT_EQ(libraryPicture(library), model.picture()) << "step " << step << ": " << made.what;
            if (walker.pick(7) == 0) {
                layered.reopen();
                if (HasFatalFailure()) {
                    return;
                }
                ASSERT_EQ(libraryPicture(library), model.picture())
                    << "reopened after step " << step << ": " << made.what;
            }
        }
        // Refused edits agree with the model too, so a walk in which nearly everything was refused
        // would pass without testing much. More than half of the steps must have changed something
        // or been accepted.
        EXPECT_GT(done, kSteps / 2);
    }
}

// "shared" ships in F1 and F3; moved to F0 it leaves F1, the first set holding it. Deleting F1 keeps it
// in F3, also once the library is opened again.
TEST_F(LibraryWalk, DeletingTheSetAMovedBrushLeftKeepsItsOtherSets) {
    Layered layered(false);
    Model model;
    makeWalkFactory(layered.factoryFile, model);
    layered.open();
    if (HasFatalFailure()) {
        return;
    }
    BrushPresetDatabase& library = layered.library;
    ASSERT_TRUE(library.moveBrush(u"shared", 0, -1));
    ASSERT_TRUE(library.deleteBrushSet(1, true));
    const std::vector<std::string> shown = libraryPicture(library);
    // Three sets remain, followed by the lines for the current name, the current set and the
    // stored name.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0], "F0 Factory 0|: f00@5'' f01@15'' f02@25'' shared@3''");
    // With F1 gone the order is F0, F2, F3, so F3 is at place 2.
    EXPECT_EQ(shown[2], "F3 Factory 3|: shared@3'' f31@105'' f32@115''");
    layered.reopen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(libraryPicture(library), shown);
}

// "shared" ships in F1 and F3; moved out of F1 into F2, it stays out of F1 and in F3 whatever order
// the sets take afterwards, also once the library is opened again.
TEST_F(LibraryWalk, AMovedBrushKeepsItsSetsWhenTheSetsAreReordered) {
    Layered layered(false);
    Model model;
    makeWalkFactory(layered.factoryFile, model);
    layered.open();
    ASSERT_FALSE(HasFatalFailure());
    BrushPresetDatabase& library = layered.library;
    ASSERT_TRUE(library.moveBrush(u"shared", 2, -1));
    // Each pair works on the order the one before it left. F0 F1 F2 F3 becomes F3 F0 F1 F2, then
    // F3 F2 F0 F1, and at last F2 F0 F1 F3.
    for (const auto& [from, to] : {std::pair<std::size_t, std::size_t>{3, 0}, {3, 1}, {0, 4}}) {
        ASSERT_TRUE(library.moveBrushSet(from, to));
        const std::vector<std::string> shown = libraryPicture(library);
        std::string joined;
        for (const std::string& line : shown) {
            joined += line + "\n";
        }
        // The sets change places, so the lines are searched for and not indexed. The line break at
        // the end of the text makes a further brush in the set fail the match.
        EXPECT_NE(joined.find("F1 Factory 1|: f10@35'' f11@45''\n"), std::string::npos) << joined;
        EXPECT_NE(joined.find("F2 Factory 2|: f20@65'' f21@75'' f22@85'' shared@3''\n"), std::string::npos) << joined;
        EXPECT_NE(joined.find("F3 Factory 3|: shared@3'' f31@105'' f32@115''\n"), std::string::npos) << joined;
        layered.reopen();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(libraryPicture(library), shown) << "moved set " << from << " to " << to;
    }
}

// A deleted current set is no longer named as the current one: the name and the set agree.
TEST_F(LibraryWalk, DeletingTheCurrentSetNamesTheSetThatTakesItsPlace) {
    Layered layered(false);
    Model model;
    makeWalkFactory(layered.factoryFile, model);
    layered.open();
    ASSERT_FALSE(HasFatalFailure());
    BrushPresetDatabase& library = layered.library;
    for (int round = 0; round < 2; ++round) {
        // Round 0 chooses and deletes F0, the first set. In round 1 the order is F1 F2 F3, so
        // place 1 is F2. F1 is the first set left both times, which also shows that the first set
        // takes over and not a neighbour.
        ASSERT_TRUE(library.setCurrentBrushSet(library.brushSetAt(static_cast<std::size_t>(round))->name));
        ASSERT_TRUE(library.deleteBrushSet(static_cast<std::size_t>(round), true));
        ASSERT_TRUE(library.currentBrushSet());
        EXPECT_EQ(u8(library.currentBrushSetName()), u8(library.currentBrushSet()->name));
        EXPECT_EQ(u8(library.currentBrushSet()->uuid), "F1");
        layered.reopen();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(u8(library.currentBrushSetName()), u8(library.currentBrushSet()->name));
    }
}

// A child process making one change of each kind, killed at a random moment of it: the library opens
// afterwards with the state before the change or the state after it, nothing in between.
TEST_F(LibraryWalk, AKillDuringAnyChangeLeavesTheStateBeforeOrAfterIt) {
    Layered layered(false);
    Model model;
    makeWalkFactory(layered.factoryFile, model);
    layered.open();
    if (HasFatalFailure()) {
        return;
    }
    Walker walker(21);
    walker.factory = model;
    // Separate from the walker's source, so the delays have no influence on which edits are made.
    std::mt19937 delays(22);
    // 65 rounds, five for each kind.
    const int kRounds = Walker::kKinds * 5;
    for (int round = 0; round < kRounds; ++round) {
        const int kind = round % Walker::kKinds;
        // Closed before the files are copied and before the child starts: an open SQLite
        // connection must not be carried into a child process.
        layered.library.close();
        const Model before = model;
        const Walker walkerBefore = walker;
        const int idsBefore = g_nextId;

        // The same change on copies of the files gives the state after it, and how long it takes.
        Model after = before;
        Walker walkerAfter = walkerBefore;
        std::chrono::microseconds took{};
        {
            Layered scratch(false);
            for (const auto& entry : std::filesystem::directory_iterator(layered.folder.path())) {
                std::filesystem::copy_file(entry.path(), scratch.folder.path() / entry.path().filename());
            }
            scratch.open();
            ASSERT_FALSE(HasFatalFailure());
            const auto start = std::chrono::steady_clock::now();
            const Walker::Step made = walkerAfter.step(scratch.library, after, kind);
            took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                         start);
            ASSERT_EQ(made.answer, made.expected) << "round " << round << ": " << made.what;
            ASSERT_EQ(libraryPicture(scratch.library), after.picture())
                << "round " << round << ": " << made.what;
        }
        const int idsAfter = g_nextId;

        // The child must make the same ids as the run on the copies, or the state after its change
        // would not match after.picture().
        g_nextId = idsBefore;
        pid_t child = 0;
        const bool started = runKilled(
            [&](const std::function<void()>& opened) {
                BrushPresetDatabase library;
                if (library.open(u16(layered.factoryFile), u16(layered.folder.path())) && library.loadBrushes() &&
                    library.loadImages() && library.loadSets() && library.upgradeContents()) {
                    Model mine = before;
                    Walker same = walkerBefore;
                    // Called when the opening and the copying are done, right before the change,
                    // because the time measured above covers the change alone.
                    opened();
                    same.step(library, mine, kind);
                }
            },
            took, delays, child);
        ASSERT_TRUE(started) << "round " << round << ": the child did not open the library";
        // The child counts in its own memory, so the count is moved on here. Otherwise the next
        // round would hand out ids that this change may already have put in the library.
        g_nextId = idsAfter;

        layered.open();
        ASSERT_FALSE(HasFatalFailure());
        // Covers the structure of the database file, which a correct picture alone would not show.
        EXPECT_EQ(queryOne(layered.userFile, "PRAGMA integrity_check"), "ok");
        const std::vector<std::string> shown = libraryPicture(layered.library);
        // A change that was refused has the same picture before and after and ends up in this
        // branch.
        if (shown == after.picture()) {
            model = after;
        } else {
            ASSERT_EQ(shown, before.picture())
                << "round " << round << " (kind " << kind << "): neither before nor after "
                << ::testing::PrintToString(after.picture());
            model = before;
        }
        // Taken over even if the change was lost, so the next round draws new numbers and new
        // names.
        walker = walkerAfter;
    }
}

// A library import killed at a random moment: the user library shows the state before the import or
// after it, passes the integrity check, and the start after the kill leaves no private copy of the
// imported file behind. Each round imports again: known brushes are updated, new ones added again.
TEST_F(LibraryWalk, AKillDuringALibraryImportLeavesTheStateBeforeOrAfterIt) {
    Layered layered(false);
    Model model;
    makeWalkFactory(layered.factoryFile, model);
    TempFolder elsewhere;
    // Kept in a folder of its own, apart from the library folder given to the kill harness.
    const std::string source = elsewhere.file("import.sqlite3");
    {
        BrushPresetDatabase db;
        ASSERT_TRUE(db.open(u16(source), omString::IString()));
        ASSERT_EQ(db.beginTransaction(), SQLITE_OK);
        // f10 is known to the library, where it has the angle 35; new1 and new2 are not.
        for (const auto& [id, angle] : {std::pair<const char*, float>{"f10", 200}, {"new1", 201}, {"new2", 202}}) {
            om::RefPtr<BrushPreset> brush = preset(id, angle);
            writeBrush(db.brushTable(false, false), *brush);
        }
        writeSet(db, false, "I1", "Factory 1", 1, 0, {"f10", "new1"});
        writeSet(db, false, "I2", "Imported", 2, 0, {"new2"});
        ASSERT_EQ(db.commitTransaction(), SQLITE_OK);
    }
    const auto openIn = [&](BrushPresetDatabase& library) {
        return library.open(u16(layered.factoryFile), u16(layered.folder.path())) && library.loadBrushes() &&
               library.loadImages() && library.loadSets() && library.upgradeContents();
    };
    int base = 0;
    KillChange change;
    change.folder = layered.folder.path();
    // Opens a new block of 1000 ids, and rewind goes back to its start, so repeated runs in one
    // block make the same ids. After the first call the next id is ID00001001. The blocks stay
    // apart while an import makes fewer than 1000 ids.
    change.prepare = [&] { base += 1000; };
    change.rewind = [&] { g_nextId = base; };
    change.picture = [&] {
        // What a start does first.
        removeStaleBrushScratchFolders();
        BrushPresetDatabase library;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that gives one back.
        EXPECT_TRUE(openIn(library));
        return libraryPicture(library);
    };
    change.change = [&](const std::function<void()>& started) {
        BrushPresetDatabase library;
        if (openIn(library)) {
            started();
            EXPECT_TRUE(library.importLibrary(u16(source), nullptr, nullptr, 0.5f));
        }
    };
    const auto kills = killDuringChange(change, 12, 31);
    // Both ends must have been seen: at least one kill that left the finished import, and at least
    // one that did not. If all kills came too late or too early, the comparison would say little
    // about the import itself.
    EXPECT_GT(kills.afters, 0);
    EXPECT_LT(kills.afters, kills.rounds);
}
