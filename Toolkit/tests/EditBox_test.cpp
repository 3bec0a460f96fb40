#include "Toolkit/Controls/EditBox.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WindowTestSupport.h"

namespace {

using omString::IString;
using omUI::EditBox;
using omUI::NumEditBox;
using toolkit_test::FakeEditBoxImpl;

class EditBoxTest : public toolkit_test::WindowTest {
protected:
    EditBoxTest() {
        factory.makeEditBoxImplementation = [this](omUI::EditBox*) -> omUI::ToolkitEditBoxImpl* {
            return giveEditBoxes ? new FakeEditBoxImpl(editLog) : nullptr;
        };
    }

    std::vector<std::string> editLog;
    bool giveEditBoxes = true;
};

struct Recorder : omUI::Entity {
    void onText(EditBox* box) { texts.push_back(box->text().asUTF8()); }
    void onFocus(EditBox*, bool gained) { focus.push_back(gained); }
    void onFinished(bool accepted) { finished.push_back(accepted); }
    void onCreated(omUI::NativeCommonControl*) { ++created; }
    void onGone(omUI::NativeCommonControl*) { ++gone; }
    std::vector<std::string> texts;
    std::vector<bool> focus;
    std::vector<bool> finished;
    int created = 0;
    int gone = 0;
};

TEST(NumEditBox, NormalizesTypedTextToItsLeadingNumber) {
    struct Case {
        const char16_t* typed;
        const char* shown;
        bool changed;
        int remembered;
    };
    const Case cases[] = {
        {u"42abc", "42", true, 42},
        {u"42", "42", false, 42},
        {u" 7", "7", true, 7},
        {u"abc", "100", true, 100},
        {u"", "100", true, 100},
        {u"-12", "-12", false, -12},
        {u"+5x", "5", true, 5},
        {u"-", "100", true, 100},
        {u"123456789012345678901234567890", "2147483647", true, INT_MAX},
        {u"-123456789012345678901234567890", "-2147483648", true, INT_MIN},
    };
    for (const Case& c : cases) {
        om::RefPtr<NumEditBox> box = new NumEditBox("number", nullptr);
        IString text(c.typed);
        EXPECT_EQ(box->normalizeText(text), c.changed) << IString(c.typed).asUTF8();
        EXPECT_STREQ(text.asUTF8(), c.shown) << IString(c.typed).asUTF8();
        EXPECT_EQ(box->value(), c.remembered) << IString(c.typed).asUTF8();
    }
    // The range is the pane's to apply.
    om::RefPtr<NumEditBox> box = new NumEditBox("number", nullptr);
    box->setRange(10, 0);
    IString text(u"250");
    box->normalizeText(text);
    EXPECT_EQ(box->value(), 250);
}

TEST(NumEditBox, AcceptsOnlyDigitsAndBackspace) {
    om::RefPtr<NumEditBox> box = new NumEditBox("number", nullptr);
    for (char16_t c = u'0'; c <= u'9'; ++c) {
        EXPECT_FALSE(box->rejectsCharacter(c));
    }
    EXPECT_FALSE(box->rejectsCharacter(8));
    for (char16_t c : {u'-', u'+', u'a', u' ', u'.', char16_t(0x0663)}) {
        EXPECT_TRUE(box->rejectsCharacter(c)) << int(c);
    }
    om::RefPtr<EditBox> plain = new EditBox("text", nullptr);
    EXPECT_FALSE(plain->rejectsCharacter(u'-'));
}

TEST(EditBox, ReportsOnlyUserChanges) {
    om::RefPtr<EditBox> box = new EditBox("text", nullptr);
    Recorder recorder;
    EditBox::connectTo(box->textChangedCallbacks, &recorder, &Recorder::onText);
    EditBox::connectTo(box->focusChangedCallbacks, &recorder, &Recorder::onFocus);
    EditBox::connectTo(box->editingFinishedCallbacks, &recorder, &Recorder::onFinished);
    box->setText(u"set");
    box->textChangedByUser(u"set");
    box->textChangedByUser(u"typed");
    box->focusChanged(true);
    box->editingFinished(false);
    EXPECT_EQ(recorder.texts, std::vector<std::string>{"typed"});
    EXPECT_EQ(recorder.focus, std::vector<bool>{true});
    EXPECT_EQ(recorder.finished, std::vector<bool>{false});
    EXPECT_STREQ(box->fontName().asUTF8(), "Arial");
    EXPECT_FLOAT_EQ(box->fontSize(), 12.0f);
    std::int32_t c[4];
    box->borderColor()->components(c);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{220, 150, 100, 250}));
}

TEST_F(EditBoxTest, PlatformControlIsMadeOnceWhenTheWindowIsCreated) {
    om::RefPtr<omUI::PanelWindow> window = new omUI::PanelWindow();
    om::RefPtr<EditBox> box = new EditBox("text", window.get());
    Recorder recorder;
    EditBox::connectTo(box->createdCallbacks, &recorder, &Recorder::onCreated);
    box->setFrame(omUI::Rectangle(1, 2, 30, 12));
    box->setText(u"kept");
    // No window implementation yet: nothing is asked of the factory.
    box->createImplementation();
    box->setFocus(true);
    EXPECT_EQ(factory.editBoxesMade, 0);
    EXPECT_EQ(box->implementation(), nullptr);

    openPanel(*window, omUI::Rectangle(0, 0, 200, 100));
    EXPECT_EQ(factory.editBoxesMade, 1);
    ASSERT_NE(box->implementation(), nullptr);
    EXPECT_TRUE(box->isCreated());
    EXPECT_EQ(recorder.created, 1);
    EXPECT_EQ(editLog, std::vector<std::string>{"create"});
    EXPECT_STREQ(box->text().asUTF8(), "kept");
    EXPECT_EQ(box->frame().width(), 30);

    // Asking again, showing and focusing reuse the one implementation.
    box->createImplementation();
    box->setVisible(true);
    box->setFocus(true);
    box->setFocus(false);
    box->setText(u"new");
    EXPECT_EQ(factory.editBoxesMade, 1);
    EXPECT_EQ(editLog, (std::vector<std::string>{"create", "show", "focus", "unfocus", "update"}));
}

TEST_F(EditBoxTest, AHiddenBoxMakesItsControlWhenShownOrFocused) {
    for (bool byFocus : {false, true}) {
        editLog.clear();
        om::RefPtr<omUI::PanelWindow> window = new omUI::PanelWindow();
        om::RefPtr<EditBox> box = new EditBox("text", window.get());
        box->setVisible(false);
        openPanel(*window, omUI::Rectangle(0, 0, 200, 100));
        ASSERT_NE(box->implementation(), nullptr);
        EXPECT_FALSE(box->isCreated());
        EXPECT_TRUE(editLog.empty());
        if (byFocus) {
            box->setFocus(true);
            EXPECT_EQ(editLog, (std::vector<std::string>{"create", "focus"}));
        } else {
            box->setVisible(true);
            EXPECT_EQ(editLog, (std::vector<std::string>{"create", "show"}));
        }
        EXPECT_TRUE(box->isCreated());
        EXPECT_TRUE(box->isVisible());
    }
    EXPECT_EQ(factory.editBoxesMade, 2);
}

TEST_F(EditBoxTest, ADestroyedImplementationLeavesTheModelForANewOne) {
    om::RefPtr<omUI::PanelWindow> window = new omUI::PanelWindow();
    om::RefPtr<EditBox> box = new EditBox("text", window.get());
    Recorder recorder;
    EditBox::connectTo(box->implementationDestroyedCallbacks, &recorder, &Recorder::onGone);
    openPanel(*window, omUI::Rectangle(0, 0, 200, 100));
    box->setText(u"model");
    delete box->implementation();
    EXPECT_EQ(recorder.gone, 1);
    EXPECT_EQ(box->implementation(), nullptr);
    EXPECT_FALSE(box->isCreated());
    EXPECT_STREQ(box->text().asUTF8(), "model");
    box->setFocus(true);
    box->createImplementation();
    EXPECT_EQ(factory.editBoxesMade, 2);
    EXPECT_TRUE(box->isCreated());
}

TEST_F(EditBoxTest, WithoutAnEditBoxImplementationNothingHappens) {
    giveEditBoxes = false;
    om::RefPtr<omUI::PanelWindow> window = new omUI::PanelWindow();
    om::RefPtr<EditBox> box = new EditBox("text", window.get());
    openPanel(*window, omUI::Rectangle(0, 0, 200, 100));
    box->setFocus(true);
    box->setVisible(true);
    box->setFrame(omUI::Rectangle(0, 0, 5, 5));
    EXPECT_EQ(box->implementation(), nullptr);
    EXPECT_FALSE(box->isCreated());
}

}  // namespace
