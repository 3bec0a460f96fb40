/*
 * Follows a number or text from the pane item into the platform edit box and back. A press reports
 * a click, beginEdit() moves the text into the edit box and hides the item, Enter asks for the
 * end, and the loss of focus completes it. The tests play the platform's part by calling the edit
 * box's notifications themselves, in that order. Further tests cover a disabled box and where the
 * background pictures come from.
 */
#include "Toolkit/Panes/PaneEditBox.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/RTBFunction.h"
#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/tests/FakeResources.h"

namespace {

using omString::IString;

struct ValueListener {
    // Records the value as it is emitted, which is the bare number without the suffix.
    explicit ValueListener(TpEditBox& box) { omRTB::connect(box.valueChangedCallbacks, this, &ValueListener::heard, tracking); }
    void heard(TpEditBox*, const IString& text) { values.push_back(text.asUTF8()); }
    std::vector<std::string> values;
    CallbackList tracking;
};

// Counts clicks and starts apart, because a press alone must not start an edit, and keeps the
// finished texts to show how often an edit ended.
struct ItemListener {
    explicit ItemListener(TpPanEditableTextItem& item) {
        omRTB::connect(item.clickedCallbacks, this, &ItemListener::clicked, tracking);
        omRTB::connect(item.editStartedCallbacks, this, &ItemListener::started, tracking);
        omRTB::connect(item.editFinishedCallbacks, this, &ItemListener::finished, tracking);
    }
    void clicked(const TpPanEditableTextItem*) { ++clicks; }
    void started(const TpPanEditableTextItem*) { ++starts; }
    void finished(const TpPanEditableTextItem*, const IString& text) { texts.push_back(text.asUTF8()); }
    int clicks = 0;
    int starts = 0;
    std::vector<std::string> texts;
    CallbackList tracking;
};

// The components come as red, green, blue, alpha, so index 3 reads the alpha.
std::int32_t component(const omUI::Color* colour, int index) {
    std::int32_t c[4];
    colour->components(c);
    return c[index];
}

omUI::MouseEvent press() {
    return omUI::MouseEvent({3, 3}, {3, 3}, {3, 3}, omUI::kLeftButton, omUI::kLeftButton, 0, 0);
}

// What the platform edit box reports while the user types the text and presses a key.
void typeAndPress(omUI::EditBox& edit, const char16_t* text, bool enter) {
    // The text has to arrive before the key, since the key's handling works with what was typed.
    // true stands for Enter, false for Escape.
    edit.textChangedByUser(text);
    edit.editingFinished(enter);
}

TEST(PaneEditBoxTest, ACommitIsReadSaturatedClampedShownWithTheSuffixAndAlwaysEmitted) {
    struct Case {
        const char16_t* typed;
        const char* shown;
        const char* emitted;
    };
    // The range is 1 to 100 and the old value 42. Text without a leading number keeps 42, "42abc"
    // gives its leading digits, and a leading space is skipped. 99999999999 does not fit in 32
    // bits, so it must saturate rather than wrap before it is clamped to 100.
    const Case cases[] = {
        {u"250", "100 px", "100"},      {u"abc", "42 px", "42"},  {u"-5", "1 px", "1"},
        {u"42abc", "42 px", "42"},      {u" 7", "7 px", "7"},     {u"99999999999", "100 px", "100"},
        {u"-99999999999", "1 px", "1"}, {u"", "42 px", "42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IString(c.typed).asUTF8());
        om::RefPtr<omUI::NumEditBox> edit(new omUI::NumEditBox("number", nullptr));
        om::RefPtr<TpEditBox> box(new TpEditBox("size", edit.get(), nullptr));
        // The maximum comes first and the minimum second.
        box->setRange(100, 1);
        box->setSuffix(u" px");
        // Set before the listener connects, so the list below holds nothing but the commit.
        box->setValue(42);
        ValueListener listener(*box);
        box->textItem()->beginEdit();
        EXPECT_EQ(box->backgroundState(), 2);
        // The edit box gets the plain number, without " px", and takes over the range's upper end.
        EXPECT_EQ(edit->value(), 42);
        EXPECT_EQ(edit->maximum(), 100);
        typeAndPress(*edit, c.typed, true);
        // Enter alone does not commit; the value is read when the focus goes.
        edit->focusChanged(false);
        EXPECT_EQ(std::string(box->textItem()->text().asUTF8()), c.shown);
        // One entry even where the value did not change, as for "abc", and one only although both
        // Enter and the focus loss were reported.
        EXPECT_EQ(listener.values, std::vector<std::string>{c.emitted});
        EXPECT_EQ(box->backgroundState(), 0);
    }
}

TEST(PaneEditBoxTest, EscapeKeepsEditingAndEnterCommitsThroughTheFocusLoss) {
    om::RefPtr<omUI::EditBox> edit(new omUI::EditBox("text", nullptr));
    om::RefPtr<TpPanEditableTextItem> item(new TpPanEditableTextItem("name", edit.get(), nullptr));
    item->setTextColor(new omUI::Color(10, 20, 30, 255));
    item->setEditFontSize(18.0f);
    item->setText(u"Layer 1");
    ItemListener listener(*item);

    omUI::MouseEvent p = press();
    // The press is taken and counted but does not start the edit by itself.
    EXPECT_TRUE(item->handleMouse(p));
    EXPECT_EQ(listener.clicks, 1);
    item->beginEdit();  // what the press's timer runs on the next turn
    EXPECT_TRUE(item->isEditing());
    // The item hides while the edit box stands in its place, and it is shown again at the end.
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(listener.starts, 1);
    EXPECT_EQ(std::string(edit->text().asUTF8()), "Layer 1");
    // Font size and text colour are handed from the item to the edit box at the start, so both
    // must be set before editing begins.
    EXPECT_EQ(edit->fontSize(), 18.0f);
    EXPECT_EQ(component(edit->textColor(), 0), 10);
    EXPECT_EQ(component(edit->borderColor(), 2), 207);

    typeAndPress(*edit, u"Ink", false);
    // Escape neither ends the edit nor reports a text.
    EXPECT_TRUE(item->isEditing());
    EXPECT_TRUE(listener.texts.empty());

    edit->editingFinished(true);
    EXPECT_TRUE(item->isEditing());  // until the platform reports the focus loss
    // Gaining focus must not be mistaken for the end of the edit.
    edit->focusChanged(true);
    EXPECT_TRUE(item->isEditing());
    // This is the step that ends it: the item returns, the edit box hides and the typed text is
    // reported.
    edit->focusChanged(false);
    EXPECT_FALSE(item->isEditing());
    EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(listener.texts, std::vector<std::string>{"Ink"});
    // The item's own text is its listener's to change.
    EXPECT_EQ(std::string(item->text().asUTF8()), "Layer 1");

    // The edit's connections went with it: a later focus loss reports nothing.
    edit->focusChanged(false);
    EXPECT_EQ(listener.texts.size(), 1u);
}

TEST(PaneEditBoxTest, AnItemWithoutAnEditBoxReportsThePressAndNeverEdits) {
    // Without an edit box the item works as a plain clickable text: beginEdit() does nothing, so
    // the item stays visible.
    om::RefPtr<TpPanEditableTextItem> item(new TpPanEditableTextItem("plain", nullptr, nullptr));
    ItemListener listener(*item);
    omUI::MouseEvent p = press();
    EXPECT_TRUE(item->handleMouse(p));
    omUI::MouseEvent r({3, 3}, {3, 3}, {3, 3}, omUI::kLeftButton, 0, 0, 0);
    // The release is not taken, and the click count stays at the one from the press.
    EXPECT_FALSE(item->handleMouse(r));
    item->beginEdit();
    EXPECT_EQ(listener.clicks, 1);
    EXPECT_EQ(listener.starts, 0);
    EXPECT_FALSE(item->isEditing());
    EXPECT_TRUE(item->isVisible());
}

TEST(PaneEditBoxTest, ADisabledBoxGreysItsNumberShowsStateThreeAndTakesNoHits) {
    om::RefPtr<omUI::NumEditBox> edit(new omUI::NumEditBox("number", nullptr));
    om::RefPtr<TpEditBox> box(new TpEditBox("size", edit.get(), nullptr));
    box->setPosition(0, 0);
    box->setSize(60, 20);
    box->setValue(5);
    box->setDisabled(false);
    omUI::MouseEvent at({10, 10}, {10, 10}, {10, 10}, 0, 0, 0, 0);
    // Shows that the point hits the enabled box, so the later null result comes from disabling and
    // not from a wrong place.
    EXPECT_NE(box->findItemAt(at), nullptr);
    box->setDisabled(true);
    EXPECT_EQ(box->backgroundState(), 3);
    // Disabling lowers the alpha to 100 but leaves the number itself alone; enabling brings 255
    // back.
    EXPECT_EQ(component(box->textItem()->textRep()->textColor.get(), 3), 100);
    EXPECT_EQ(std::string(box->textItem()->text().asUTF8()), "5");
    EXPECT_EQ(box->findItemAt(at), nullptr);
    box->setDisabled(false);
    EXPECT_EQ(box->backgroundState(), 0);
    EXPECT_EQ(component(box->textItem()->textRep()->textColor.get(), 3), 255);
}

TEST(PaneEditBoxTest, TheBackgroundIsStretchedFromTheSourcesUnlessPicturesAreGiven) {
    // Declared before the boxes and filled before the first is made, so the pictures are there
    // when update() looks for them, and it outlives the boxes.
    toolkit_test::FakeResources resources;
    resources.add("InputBox_normal.png", toolkit_test::solidImage(12, 12, 0xffc0c0c0u).get());
    resources.add("InputBox_active.png", toolkit_test::solidImage(12, 12, 0xff4080ffu).get());
    om::RefPtr<omUI::NumEditBox> edit(new omUI::NumEditBox("number", nullptr));

    om::RefPtr<TpEditBox> built(new TpEditBox("built", edit.get(), nullptr));
    built->setSize(60, 20);
    // The size must be set first, because the 12 x 12 sources are stretched to it.
    built->backgroundRep()->update(built.get());
    EXPECT_TRUE(built->backgroundRep()->builtImages());
    omUI::Image* normal = built->backgroundRep()->stateImage(0);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->pixelWidth(), 60);
    EXPECT_EQ(normal->pixelHeight(), 20);
    // Sources were given for normal and active alone, so the disabled state has no picture.
    EXPECT_EQ(built->backgroundRep()->stateImage(3), nullptr);

    om::RefPtr<TpEditBox> given(new TpEditBox("given", edit.get(), nullptr));
    given->setSize(60, 20);
    given->setBackgroundImages(u"field.png", u"field_on.png");
    given->backgroundRep()->update(given.get());
    // Given names switch the stretching off, even with the same sources at hand.
    EXPECT_FALSE(given->backgroundRep()->builtImages());

    // Differs from the first box in having no edit box, and that is enough to leave it without a
    // background.
    om::RefPtr<TpEditBox> bare(new TpEditBox("bare", nullptr, nullptr));
    bare->setSize(60, 20);
    bare->backgroundRep()->update(bare.get());
    EXPECT_TRUE(bare->backgroundRep()->noBackground());
    EXPECT_FALSE(bare->backgroundRep()->builtImages());
}

}  // namespace
