// The layer index kept beside the lists: after random edits of every kind (adds on top, anywhere and into
// groups, groups and ungrouping, moves, duplicates, merges, deletes, flag and handle changes, stack
// copies), every lookup answers what a walk of the lists answers, and the flags an add settles without
// the walk are those the whole flag pass gives.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "StackTestHost.h"

namespace {

// The walks the lookups were made of before the index: the reference.
Layer* walkAt(Layer* first, int32_t index, bool includeGroups) {
    // Numbers start at 1 from the bottom, and a group's members are counted before the group
    // itself. For L1, G{A, B}, L2 that gives L1 1, A 2, B 3, G 4, L2 5 with groups, and L1 1, G 2,
    // L2 3 without. An index of 0 or less never enters the loop and gives null.
    int32_t n = 1;
    for (Layer* layer = first; layer != nullptr && n <= index; layer = layer->next.get()) {
        if (includeGroups) {
            if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
                const int32_t m = group->CountChildren(true);
                // The members take the numbers n to n + m - 1. For index 3 in the example n and m
                // are both 2, so the offset 3 - 1 = 2 lies within the group and finds B. For index
                // 4 the offset 3 is too large, n moves on to 4 and the group itself is returned.
                if (index - (n - 1) <= m) {
                    if (Layer* found = walkAt(group->firstChild.get(), index - (n - 1), true)) {
                        return found;
                    }
                }
                n += m;
            }
        }
        if (n == index) {
            return layer;
        }
        ++n;
    }
    return nullptr;
}

template <class Match>
int32_t walkIndex(Layer* first, bool includeGroups, const Match& match) {
    // The inverse of walkAt, in the same order, so the lowest match wins. No match gives -1, and
    // so does a group member when groups are off, since members are then not visited.
    int32_t n = 1;
    for (Layer* layer = first; layer != nullptr; layer = layer->next.get()) {
        if (includeGroups) {
            if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
                const int32_t inner = walkIndex(group->firstChild.get(), true, match);
                if (inner > 0) {
                    // Both numbers count from 1, hence the - 1: B is 2 inside G, whose members
                    // start at 2, so 2 + 2 - 1 = 3.
                    return inner + n - 1;
                }
                n += group->CountChildren(true);
            }
        }
        if (match(layer)) {
            return n;
        }
        ++n;
    }
    return -1;
}

// A group is tested before its members here, unlike in the numbering; for a handle that occurs
// once the order makes no difference.
Layer* walkHandle(Layer* first, int64_t handle) {
    for (Layer* layer = first; layer != nullptr; layer = layer->next.get()) {
        if (layer->handle == handle) {
            return layer;
        }
        if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            if (Layer* found = walkHandle(group->firstChild.get(), handle)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Members go in before their group, so the entries end up in numbering order with groups: entry i
// has the number i + 1.
void collect(Layer* first, std::vector<Layer*>& out) {
    for (Layer* layer = first; layer != nullptr; layer = layer->next.get()) {
        if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            collect(group->firstChild.get(), out);
        }
        out.push_back(layer);
    }
}

int32_t walkCount(const LayerStack& stack, bool includeGroups) {
    // The top level comes from the stack's own counter and only group members are counted by
    // walking: 3 + 2 = 5 for the example.
    int32_t n = stack.topLayerCount;
    if (includeGroups) {
        for (Layer* layer = stack.firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
            if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
                n += group->CountChildren(true);
            }
        }
    }
    return n;
}

// Every lookup of the stack against the walks.
void expectLookupsMatchTheWalks(LayerStack& stack, const std::string& step) {
    SCOPED_TRACE(step);
    Layer* first = stack.firstLayer.get();
    for (const bool groups : {true, false}) {
        const int32_t count = walkCount(stack, groups);
        ASSERT_EQ(stack.LayerCount(groups), count);
        // The range passes both ends of the list but stops short of -2, which stands for the
        // current layer and would not be null.
        for (int32_t i = -1; i <= count + 2; ++i) {
            Layer* expected = i >= 1 ? walkAt(first, i, groups) : nullptr;
            // One past the last layer is the selection layer, which no walk finds because it is
            // not in the list; count + 2 is null again.
            if (expected == nullptr && i == count + 1) {
                expected = stack.selectionLayer.get();
            }
            if (i == -1 || i == 0) {
                expected = nullptr;
            }
            ASSERT_EQ(stack.LayerAt(i, groups), expected) << "index " << i << " groups " << groups;
        }
    }
    std::vector<Layer*> all;
    collect(first, all);
    for (Layer* layer : all) {
        for (const bool groups : {true, false}) {
            ASSERT_EQ(stack.IndexOfLayer(layer, groups), walkIndex(first, groups, [&](const Layer* l) { return l == layer; }))
                << groups;
            ASSERT_EQ(stack.IndexOfHandle(layer->handle, groups),
                      walkIndex(first, groups, [&](const Layer* l) { return l->handle == layer->handle; }));
        }
        ASSERT_EQ(stack.FindLayerByHandle(layer->handle), walkHandle(first, layer->handle));
    }
    ASSERT_EQ(stack.FindLayerByHandle(Layer::HandleCounter() + 7), nullptr);
    const om::RefPtr<Layer> outsider(new Layer(nullptr, nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
    ASSERT_EQ(stack.IndexOfLayer(outsider.get(), true), -1);
    // Holds while a listed layer is current, or none. With the selection layer current the stack
    // answers count + 1 where the walk gives -1, so the edits before this check must not leave the
    // selection current.
    ASSERT_EQ(stack.GetCurrentLayerIndex(), walkIndex(first, true, [&](const Layer* l) { return l == stack.currentLayer.get(); }));
}

// The flags as the whole pass leaves them, group members' included: running it again changes nothing.
void expectFlagsSettled(LayerStack& stack) {
    // Each number from 1 to count must have a layer, since the flags are read through it without a
    // null check.
    const int32_t count = stack.LayerCount(true);
    std::vector<uint32_t> before;
    for (int32_t i = 1; i <= count; ++i) {
        before.push_back(stack.LayerAt(i, true)->flags);
    }
    // The pass writes to the stack, so edits made after this check start from settled flags.
    stack.UpdateLayerFlags();
    for (int32_t i = 1; i <= count; ++i) {
        ASSERT_EQ(stack.LayerAt(i, true)->flags, before[size_t(i - 1)]) << "layer " << i;
    }
}

// Index 0 adds at the bottom and -2 by the current layer; a group of 0 means the top level, any
// other value is the handle of the group to add into.
int32_t addPaint(LayerStack& stack, int32_t index, int64_t group) {
    return stack.AddLayer(nullptr, nullptr, false, false, false, false, 0, index, false, 0, 0, false, group, true);
}

TEST(LayerStackIndex, LookupsAnswerAsTheWalksAfterRandomEdits) {
    // Declared before the stack so that it is destroyed after it: a stack still reports its
    // release to the host when it goes.
    StackTestHost host;
    // The fixed seed makes the same build replay the same edits, so a failing step can be reached
    // again.
    std::mt19937 rng(2024);
    for (int round = 0; round < 6; ++round) {
        om::RefPtr<LayerStack> stack(new LayerStack(nullptr, 0));
        for (int step = 0; step < 160; ++step) {
            const int32_t count = stack->LayerCount(true);
            // With no layers this is 1, the number the selection layer then has, so someLayer is
            // not null even for an empty stack.
            const int32_t any = count > 0 ? 1 + int32_t(rng() % uint32_t(count)) : 1;
            Layer* someLayer = stack->LayerAt(any, true);
            std::string what;
            switch (rng() % 14) {
            case 0:
            case 1:
            case 2:
                what = "add on top";
                // The last argument and the count both leave groups out, so this picks the
                // top-most top-level layer even if a group member was current; -2 then adds above
                // it.
                stack->SetCurrentLayer(stack->LayerCount(false), false, false, false);
                addPaint(*stack, -2, 0);
                break;
            case 3:
                what = "add at " + std::to_string(any);
                addPaint(*stack, any, 0);
                break;
            case 4:
                what = "add at the bottom";
                addPaint(*stack, 0, 0);
                break;
            case 5:
                what = "group";
                stack->AddLayerGroup(omString::IString("G", omString::kUTF8Encoding), 0, -2, true);
                break;
            case 6: {
                what = "add into a group";
                LayerGroup* group = nullptr;
                // Takes the lowest group of the top level; groups nested in others are not looked
                // for.
                for (Layer* l = stack->firstLayer.get(); l != nullptr && group == nullptr; l = l->next.get()) {
                    group = LayerGroup::AsGroup(l);
                }
                if (group != nullptr) {
                    addPaint(*stack, rng() % 2 == 0 ? 0 : -2, group->handle);
                }
                break;
            }
            case 7:
                what = "group two";
                if (count >= 2) {
                    // The second number may equal the first, or name a member of the first one's
                    // group, so such lists are tried too.
                    stack->GroupLayers({any, 1 + int32_t(rng() % uint32_t(count))}, rng() % 2 == 0);
                }
                break;
            case 8:
                what = "ungroup";
                if (someLayer != nullptr && someLayer->IsGroup()) {
                    stack->UngroupLayers({any}, true, rng() % 2 == 0);
                }
                break;
            case 9:
                what = "move";
                if (someLayer != nullptr) {
                    // The move acts on the current layer, so the drawn one is made current first,
                    // counted with groups so that members get moved as well.
                    stack->SetCurrentLayer(any, false, false, true);
                    stack->MoveCurrentLayer(1 + int32_t(rng() % 4));
                }
                break;
            case 10:
                what = "duplicate";
                if (count > 0) {
                    std::vector<int32_t> made;
                    stack->DuplicateLayers({any}, made);
                }
                break;
            case 11:
                what = "delete";
                // A stack's only layer is emptied rather than removed, so a delete there would
                // leave the list as it was.
                if (someLayer != nullptr && count > 1) {
                    stack->DeleteLayer(someLayer->handle, false);
                }
                break;
            case 12:
                what = "anchor";
                if (someLayer != nullptr && someLayer->parent == nullptr) {
                    someLayer->SetFlag(LayerFlags::kLockAnchor, rng() % 2 == 0);
                    // Half the time the pass is left out, and a later add on top has to settle the
                    // new anchor.
                    if (rng() % 2 == 0) {
                        stack->UpdateLayerFlags();
                    }
                }
                break;
            case 13:
                what = "copy";
                // The copy is finished before the assignment lets go of the old stack. someLayer
                // belongs to the old one and must not be used after this.
                stack = om::RefPtr<LayerStack>(new LayerStack(*stack));
                break;
            }
            // A failed ASSERT inside the helper returns from the helper only; the wrapper is what
            // stops the test at the first bad step.
            ASSERT_NO_FATAL_FAILURE(expectLookupsMatchTheWalks(*stack, std::to_string(step) + ": " + what));
            // Other edits may leave flags for later, such as a group added alone or an anchor set
            // without the pass, so only an add on top is held to settled flags.
            if (what == "add on top") {
                ASSERT_NO_FATAL_FAILURE(expectFlagsSettled(*stack)) << step;
            }
        }
    }
}

// Many adds on top keep the index, and the flags, without a walk: the settled path gives each new layer
// what the pass would, above a lock anchor too.
TEST(LayerStackIndex, AddsOnTopAboveAnAnchorSettleAsThePass) {
    StackTestHost host;
    om::RefPtr<LayerStack> stack(new LayerStack(nullptr, 0));
    addPaint(*stack, -2, 0);
    addPaint(*stack, -2, 0);
    // Layer 2 becomes the anchor and one pass settles both layers, so the adds below start from
    // correct flags.
    stack->LayerAt(2, false)->SetFlag(LayerFlags::kLockAnchor, true);
    stack->UpdateLayerFlags();
    for (int i = 0; i < 40; ++i) {
        addPaint(*stack, -2, 0);
        // The flag is set after the add has settled this layer, so the next add must correct it
        // along with its own.
        if (i % 7 == 0) {
            stack->currentLayer->SetFlag(LayerFlags::kText, true);
        }
        if (i % 13 == 0) {
            // A group added alone gets no flag pass; the next add settles it with the rest.
            stack->AddLayerGroup(omString::IString("G", omString::kUTF8Encoding), 0, -2, true);
        }
    }
    // The loop's last round, i = 39 = 3 * 13, ends with a lone group, so one more add is needed
    // before the flags can be checked.
    addPaint(*stack, -2, 0);
    // Checked directly because a second pass that changes nothing would not show whether the
    // anchor bits were ever given.
    EXPECT_NE(stack->lastLayer->flags & LayerFlags::kAboveAnchor, 0u);
    EXPECT_NE(stack->firstLayer->flags & LayerFlags::kBelowAnchor, 0u);
    ASSERT_NO_FATAL_FAILURE(expectFlagsSettled(*stack));
    ASSERT_NO_FATAL_FAILURE(expectLookupsMatchTheWalks(*stack, "adds"));
}

}  // namespace
