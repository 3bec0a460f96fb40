// The edit box's control inside a panel window (offscreen): typing through the character filter,
// Enter and Escape, the 255-character commit, focus, colours and the control's lifetime.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Native/tests/EventLoop.h"
#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Win32/WinEditBox.h"
#include "Toolkit/Win32/WinPanelWindow.h"
#include "Toolkit/Windows/PanelWindow.h"
#include "native/Constants.h"
#include "native/Windows.h"

namespace {

using omUI::Rectangle;

struct Recorder : omUI::Entity {
    void onText(omUI::EditBox* box) { texts.push_back(box->text().asUTF8()); }
    void onFocus(omUI::EditBox*, bool gained) { focus.push_back(gained); }
    void onFinished(bool accepted) { finished.push_back(accepted); }
    std::vector<std::string> texts;
    std::vector<bool> focus;
    std::vector<bool> finished;
};

class EditBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        panel = new omUI::PanelWindow;
        panel->setPixelFrame(Rectangle(100, 100, 200, 80));
        panel->createImplementation();
        panel->show();
        window = dynamic_cast<omUI::WinPanelWindow*>(panel->implementation())->nativeHandle();
    }
    void TearDown() override {
        boxes.clear();
        if (native::IsWindow(window)) {
            native::DestroyWindow(window);
        }
        panel = nullptr;
    }

    template <class Box>
    Box* makeBox() {
        om::RefPtr<Box> box(new Box("edit", panel.get()));
        box->setFrame(Rectangle(10, 10, 100, 20));
        box->createImplementation();
        omUI::NativeCommonControl::connectTo(box->textChangedCallbacks, &recorder, &Recorder::onText);
        omUI::NativeCommonControl::connectTo(box->focusChangedCallbacks, &recorder, &Recorder::onFocus);
        omUI::NativeCommonControl::connectTo(box->editingFinishedCallbacks, &recorder, &Recorder::onFinished);
        boxes.push_back(box.get());
        return box.get();
    }

    static omUI::WinEditBox* implOf(omUI::EditBox* box) {
        return dynamic_cast<omUI::WinEditBox*>(box->editBoxImplementation());
    }
    static QLineEdit* lineOf(omUI::EditBox* box) {
        QWidget* host = native::hostWidget(implOf(box)->nativeHandle());
        return host != nullptr ? qobject_cast<QLineEdit*>(host->focusProxy()) : nullptr;
    }

    om::RefPtr<omUI::PanelWindow> panel;
    native::HWND window = nullptr;
    std::vector<om::RefPtr<omUI::EditBox>> boxes;
    Recorder recorder;
};

TEST_F(EditBoxTest, TheControlLivesInTheContainerAtTheBoxFrame) {
    omUI::EditBox* box = makeBox<omUI::EditBox>();
    omUI::WinEditBox* impl = implOf(box);
    ASSERT_NE(impl, nullptr);
    const native::HWND control = impl->nativeHandle();
    ASSERT_TRUE(native::IsWindow(control));
    char16_t name[32] = {};
    native::GetClassNameW(control, name, 32);
    EXPECT_EQ(std::u16string(name), u"omUI.EDIT");
    EXPECT_EQ(native::GetParent(control), dynamic_cast<omUI::WinPanelWindow*>(panel->implementation())->nativeControlsParent());
    native::RECT rect;
    native::GetWindowRect(control, &rect);
    EXPECT_EQ(rect.right - rect.left, 100);
    EXPECT_EQ(rect.bottom - rect.top, 20);
    // Created twice: still one control.
    impl->create();
    EXPECT_EQ(impl->nativeHandle(), control);
    EXPECT_EQ(native::GetFocus(), control);
}

TEST_F(EditBoxTest, NumberBoxTypesFiltersAndEndsEditing) {
    omUI::NumEditBox* box = makeBox<omUI::NumEditBox>();
    QLineEdit* line = lineOf(box);
    ASSERT_NE(line, nullptr);
    box->setText(omString::IString(u""));
    line->setFocus();
    QTest::keyClicks(line, "12a-3");
    EXPECT_EQ(line->text().toStdString(), "123");
    EXPECT_EQ(box->text().asUTF8(), std::string("123"));
    EXPECT_EQ(box->value(), 123);
    QTest::keyClick(line, Qt::Key_Return);
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(recorder.finished, (std::vector<bool>{true, false}));
}

TEST_F(EditBoxTest, CommitsAtMost255Characters) {
    omUI::EditBox* box = makeBox<omUI::EditBox>();
    const std::u16string longText(300, u'x');
    native::SetWindowTextW(implOf(box)->nativeHandle(), longText.c_str());
    EXPECT_EQ(box->text().length(), 255);
    ASSERT_FALSE(recorder.texts.empty());
    EXPECT_EQ(recorder.texts.back().size(), 255u);
}

TEST_F(EditBoxTest, FocusMovesBetweenTheControlAndItsPanel) {
    omUI::EditBox* box = makeBox<omUI::EditBox>();
    box->setText(omString::IString(u"42"));
    const native::HWND control = implOf(box)->nativeHandle();
    box->setFocus(false);
    EXPECT_EQ(native::GetFocus(), window);
    EXPECT_FALSE(recorder.focus.back());
    box->setFocus(true);
    EXPECT_EQ(native::GetFocus(), control);
    EXPECT_TRUE(recorder.focus.back());
    EXPECT_EQ(lineOf(box)->selectedText().toStdString(), "42");
}

TEST_F(EditBoxTest, BackgroundShowsThePaneUnlessColoured) {
    omUI::EditBox* box = makeBox<omUI::EditBox>();
    omUI::WinEditBox* impl = implOf(box);
    // Alpha 0 everywhere: the brush is the pane's own picture under the control.
    box->setBackgroundColor(omUI::Color::create(0, 0, 0, 0).get());
    box->setBorderColor(omUI::Color::create(0, 0, 0, 0).get());
    impl->dropBackground();
    EXPECT_NE(impl->backgroundBrush(), nullptr);
    box->setBackgroundColor(omUI::Color::create(255, 255, 255, 255).get());
    box->setTextColor(omUI::Color::create(10, 20, 30, 255).get());
    box->setFontName(omString::IString(u"Tahoma"));
    box->updateContents();
    const native::HFONT font = impl->font();
    EXPECT_NE(font, nullptr);
    const QColor text = lineOf(box)->palette().color(QPalette::Text);
    EXPECT_EQ(text, QColor(10, 20, 30));
    // Asked again without a change: the same font.
    impl->ensureFont();
    EXPECT_EQ(impl->font(), font);
}

TEST_F(EditBoxTest, TheControlGoesWithItsWindowAndTheBoxForgetsIt) {
    omUI::EditBox* box = makeBox<omUI::EditBox>();
    EXPECT_NE(box->editBoxImplementation(), nullptr);
    native::DestroyWindow(window);
    EXPECT_EQ(box->editBoxImplementation(), nullptr);
    // A box released first takes its control with it.
    SetUp();
    omUI::EditBox* second = makeBox<omUI::EditBox>();
    const native::HWND control = implOf(second)->nativeHandle();
    panel->removeOverlayItem(second);
    boxes.clear();
    EXPECT_FALSE(native::IsWindow(control));
}

}  // namespace
