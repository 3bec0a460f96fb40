// The text layer object: how runs are taken in, the deep copy, placement, and a text layer's object through
// a layer copy and a stack copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"
#include "StackTestHost.h"

namespace {

// The two runs cover different cases: the first sets its name, size, colour, one flag and the
// style value away from the defaults, the second only fills its name field to the last byte.
// Scale, rotation and position also differ from the defaults checked below, so an argument dropped
// by the constructor or a copy shows up in the tests that use this object.
om::RefPtr<LayerTextObj> twoRuns() {
    TextRunStyle styles[2];
    std::strcpy(styles[0].fontName, "Serif");
    styles[0].fontSize = 12.5f;
    styles[0].color = PaintColor{1.2f, -0.1f, 0.5f, 1.0f};  // taken as given, not clamped
    styles[0].styleFlags[2] = 1;
    styles[0].styleValue = 0.25f;
    // The constructor has to end this name itself: the test below reads it back as 99 characters,
    // so the last byte of the field is given up for the terminator.
    std::memset(styles[1].fontName, 'x', sizeof styles[1].fontName);  // no terminator in the field
    const char* texts[2] = {"Hello, ", "world"};
    const float position[2] = {10.5f, -3.0f};
    return om::RefPtr<LayerTextObj>(new LayerTextObj(texts, styles, 2, 2.0f, 3.0f, 0.5f, position));
}

// A failed ASSERT returns from this helper only, not from the calling test. It stands before the
// loop so that runs are compared only when both objects have the same number of them.
void expectSameContent(const LayerTextObj& a, const LayerTextObj& b) {
    ASSERT_EQ(a.runCount, b.runCount);
    for (int i = 0; i < a.runCount; ++i) {
        EXPECT_STREQ(a.GetRunText(i), b.GetRunText(i));
        EXPECT_NE(a.GetRunText(i), b.GetRunText(i));  // each owns its texts
        // The comparison is bytewise, so a copy must carry the whole style, including what lies
        // behind the name's terminator, and floats must match bit for bit.
        EXPECT_EQ(std::memcmp(&a.GetRunStyle(i), &b.GetRunStyle(i), sizeof(TextRunStyle)), 0);
    }
    float ax, ay, bx, by;
    a.GetScale(ax, ay);
    b.GetScale(bx, by);
    EXPECT_EQ(ax, bx);
    EXPECT_EQ(ay, by);
    EXPECT_EQ(a.GetRotation(), b.GetRotation());
    EXPECT_EQ(a.positionX, b.positionX);
    EXPECT_EQ(a.positionY, b.positionY);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
}

TEST(LayerTextObj, DefaultsAndHowRunsAreTakenIn) {
    const LayerTextObj empty;
    EXPECT_EQ(empty.runCount, 0);
    float sx, sy;
    empty.GetScale(sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    EXPECT_EQ(empty.positionX, 0.0f);
    EXPECT_EQ(empty.GetRotation(), 0.0f);

    // Also serves as the style argument of the constructions with a count of 0 or less below.
    const TextRunStyle style;
    EXPECT_STREQ(style.fontName, "Arial");
    EXPECT_EQ(style.fontSize, 36.0f);
    EXPECT_EQ(style.color.red, 1.0f);
    EXPECT_EQ(style.color.green, 0.0f);
    EXPECT_EQ(style.color.alpha, 1.0f);

    om::RefPtr<LayerTextObj> text = twoRuns();
    ASSERT_EQ(text->runCount, 2);
    EXPECT_STREQ(text->GetRunText(0), "Hello, ");
    EXPECT_STREQ(text->GetRunText(1), "world");
    const TextRunStyle& first = text->GetRunStyle(0);
    EXPECT_STREQ(first.fontName, "Serif");
    EXPECT_EQ(first.fontSize, 12.5f);
    // Exact comparison is right here: the value is stored and returned without arithmetic, and 1.2
    // and -0.1 would come back as 1 and 0 if the colour were held to the range 0 to 1.
    EXPECT_EQ(first.color.red, 1.2f);
    EXPECT_EQ(first.color.green, -0.1f);
    EXPECT_EQ(first.styleFlags[2], 1);
    EXPECT_EQ(first.styleValue, 0.25f);
    EXPECT_EQ(std::string(text->GetRunStyle(1).fontName), std::string(99, 'x'));
    text->GetScale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 3.0f);
    EXPECT_EQ(text->GetRotation(), 0.5f);
    EXPECT_EQ(text->positionX, 10.5f);
    EXPECT_EQ(text->positionY, -3.0f);
    EXPECT_EQ(text->width, 0.0f);

    // Outside 0 .. runCount - 1: no text and the default style, never a read past the runs.
    for (const int i : {-1, 2, 1000}) {
        EXPECT_EQ(text->GetRunText(i), nullptr) << i;
        EXPECT_STREQ(text->GetRunStyle(i).fontName, "Arial") << i;
    }

    // No runs for a count of 0 or less; missing texts read as empty, missing styles as the defaults.
    const char* one[1] = {"a"};
    // The text passed in is a real one, so a constructor that ignored the count would return "a"
    // for run 0 instead of null. The copy constructor is run on the empty object as well, since it
    // has no run arrays to duplicate.
    for (const int count : {0, -3}) {
        om::RefPtr<LayerTextObj> none(new LayerTextObj(one, &style, count, 1, 1, 0, nullptr));
        EXPECT_EQ(none->runCount, 0);
        EXPECT_EQ(LayerTextObj(*none).runCount, 0);
        EXPECT_EQ(none->GetRunText(0), nullptr);
    }
    const char* holes[2] = {nullptr, "b"};
    // Two kinds of absence at once: a single null entry inside the text array, and null for the
    // style array as a whole. The position is null too, which the constructor must accept.
    om::RefPtr<LayerTextObj> sparse(new LayerTextObj(holes, nullptr, 2, 1, 1, 0, nullptr));
    EXPECT_STREQ(sparse->GetRunText(0), "");
    EXPECT_STREQ(sparse->GetRunText(1), "b");
    EXPECT_STREQ(sparse->GetRunStyle(1).fontName, "Arial");
}

TEST(LayerTextObj, CopyIsDeepAndPlacementMovesAlone) {
    om::RefPtr<LayerTextObj> source = twoRuns();
    source->SetSize(120.0f, 40.0f);
    om::RefPtr<LayerTextObj> copy(new LayerTextObj(*source));
    EXPECT_NE(copy->id(), source->id());
    expectSameContent(*source, *copy);

    const float moved[2] = {-7.0f, 8.0f};
    // Every setter is called on the copy with values that differ from the source's, so storage
    // shared between the two would show in the source's values read back below.
    copy->SetPosition(moved);
    copy->SetRotation(float(M_PI / 4));
    copy->SetScale(4.0f, 5.0f);
    copy->SetSize(1.0f, 2.0f);
    EXPECT_EQ(copy->positionX, -7.0f);
    EXPECT_EQ(copy->positionY, 8.0f);
    EXPECT_EQ(source->positionX, 10.5f);
    EXPECT_EQ(source->positionY, -3.0f);
    EXPECT_EQ(source->GetRotation(), 0.5f);
    EXPECT_EQ(source->width, 120.0f);

    // This drops the only reference to the source and destroys it; text pointers merely copied
    // from it would now dangle.
    source.reset();  // the copy's texts outlive the source
    EXPECT_STREQ(copy->GetRunText(0), "Hello, ");
    EXPECT_STREQ(copy->GetRunText(1), "world");
}

TEST(LayerTextObj, TextLayerKeepsItsObjectThroughLayerAndStackCopies) {
    StackTestHost host;
    om::RefPtr<LayerStack> stack(new LayerStack(nullptr, 0));
    // The new layer becomes the current one and is the only layer, which is why index 1 addresses
    // it in the calls below: layer indices start at 1.
    stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    Layer* layer = stack->currentLayer.get();
    layer->flags |= LayerFlags::kText;

    om::RefPtr<LayerTextObj> text = twoRuns();
    text->SetSize(64.0f, 16.0f);
    stack->SetLayerTextObj(text.get(), 1);
    ASSERT_EQ(stack->GetLayerTextObject(1), text.get());
    // One reference is the local pointer's, the other the layer's. The count must still be 2 after
    // the same object is set again, so that call neither leaks a reference nor drops one.
    EXPECT_EQ(text->refCount(), 2);
    stack->SetLayerTextObj(nullptr, 1);  // null changes nothing
    stack->SetLayerTextObj(text.get(), 1);
    EXPECT_EQ(stack->GetLayerTextObject(1), text.get());
    EXPECT_EQ(text->refCount(), 2);

    // A clone of the layer and a snapshot of the stack carry copies, not the same object.
    om::RefPtr<Layer> clone = layer->Clone();
    ASSERT_TRUE(clone->textObject);
    EXPECT_NE(clone->textObject.get(), text.get());
    expectSameContent(*text, *clone->textObject);

    om::RefPtr<LayerStack> snapshot(new LayerStack(*stack));
    // The returned pointer is borrowed; the snapshot must stay alive while it is used.
    LayerTextObj* copied = snapshot->GetLayerTextObject(1);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, text.get());
    expectSameContent(*text, *copied);

    // Replacing the object releases the old one.
    om::RefPtr<LayerTextObj> other(new LayerTextObj());
    stack->SetLayerTextObj(other.get(), 1);
    // Only the local reference is left, so the count falls from 2 to 1.
    EXPECT_EQ(text->refCount(), 1);
    EXPECT_EQ(stack->GetLayerTextObject(1), other.get());
}

}  // namespace
