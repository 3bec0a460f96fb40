// The flipbook properties, loop parameters and About dialogs from their real templates, driven as a
// user drives them.
#include <QApplication>
#include <QProcessEnvironment>

#include "DialogFixture.h"
#include "UI/Dialogs/Framework/AboutBox.h"
#include "UI/Dialogs/Framework/ActionsDialog.h"
#include "UI/Dialogs/Framework/AnimationPresetsDialog.h"
#include "native/Gdiplus.h"
#include "native/Monitors.h"

namespace {

using namespace dialog_fixture;

// The caption is how script() finds the dialog's window, so it must match the template's title
// exactly.
constexpr const char16_t* kFlipbook = u"Flipbook Properties";
constexpr int kPresets = TpWin32AnimationPresetsDialog::kPresetList;
constexpr int kWidth = TpWin32AnimationPresetsDialog::kWidth;
constexpr int kHeight = TpWin32AnimationPresetsDialog::kHeight;
constexpr int kFrames = TpWin32AnimationPresetsDialog::kFrames;

LRESULT selection(HWND dialog, int id) {
    return SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
}

// Needs a selected entry that fits the 64 units with its terminator, since CB_GETLBTEXT carries no
// buffer size.
std::u16string listText(HWND dialog, int id) {
    char16_t buffer[64];
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(selection(dialog, id)),
                        reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

// The user picks an entry of a list with the keyboard.
void choose(HWND dialog, int id, int index) {
    // Each key moves one entry, so the dialog sees a selection change for every entry on the way:
    // going from 0 to 4 also selects 1, 2 and 3. The index must exist in the list, or the loop
    // would not end.
    auto* list = controlAs<QComboBox>(GetDlgItem(dialog, id));
    while (list->currentIndex() < index) {
        QTest::keyClick(list, Qt::Key_Down);
    }
    while (list->currentIndex() > index) {
        QTest::keyClick(list, Qt::Key_Up);
    }
}

// Both runs share one controller, so the second opens with what the first left in it. This shows
// which edits reach the controller at once and which wait for OK.
TEST_F(DialogTest, FlipbookPropertiesFirstRunPresetsAndCustomSize) {
    TpWinAnimationPresetsController controller;
    script({[](HWND d) {
                EXPECT_EQ(listText(d, kPresets), u"HD (1280 x 720)");
                EXPECT_EQ(text(d, kWidth), u"1280");
                EXPECT_EQ(text(d, kHeight), u"720");
                EXPECT_EQ(listText(d, TpWin32AnimationPresetsDialog::kRateList), u"24");
                EXPECT_EQ(text(d, kFrames), u"240");
                EXPECT_EQ(SendDlgItemMessageW(d, kPresets, CB_GETCOUNT, 0, 0), 8);
                // A preset writes its size without counting as a custom size.
                choose(d, kPresets, 4);
                EXPECT_EQ(text(d, kWidth), u"3840");
                EXPECT_EQ(text(d, kHeight), u"2160");
                EXPECT_EQ(selection(d, kPresets), 4);
                // A digit typed into Width makes the size custom.
                QTest::keyClick(edit(d, kWidth), Qt::Key_Backspace);
                EXPECT_EQ(selection(d, kPresets), TpAnimationPresetsController::kCustomPreset);
                // Picked after the size was typed, so that the cancelled run holds both kinds of
                // change: a list choice, which must survive, and a typed field, which must not.
                choose(d, TpWin32AnimationPresetsDialog::kRateList, 3);
            },
            [](HWND d) { click(d, IDCANCEL); }},
           kFlipbook);
    EXPECT_FALSE(controller.runDialog());
    // Cancel keeps what the list changes did, not the typed size.
    EXPECT_EQ(controller.presetIndex(), 4);
    EXPECT_EQ(controller.width(), 3840);
    EXPECT_EQ(controller.frameRateIndex(), 3);
    EXPECT_EQ(controller.frameRate(), 30);

    // Custom keeps the size shown; OK stores the fields.
    script({[](HWND d) {
                // The last entry at one key, passing no other preset.
                QTest::keyClick(controlAs<QComboBox>(GetDlgItem(d, kPresets)), Qt::Key_End);
                EXPECT_EQ(selection(d, kPresets), TpAnimationPresetsController::kCustomPreset);
                EXPECT_EQ(text(d, kWidth), u"3840");
                retype(d, kHeight, "1000");
                retype(d, kFrames, "48");
            },
            [](HWND d) { click(d, IDOK); }},
           kFlipbook);
    EXPECT_TRUE(controller.runDialog());
    // The width was not touched in this run. It is the 3840 of preset 4, carried through the
    // custom entry and read back from its field by OK.
    EXPECT_EQ(controller.width(), 3840);
    EXPECT_EQ(controller.height(), 1000);
    EXPECT_EQ(controller.frameCount(), 48);
    EXPECT_EQ(controller.presetIndex(), TpAnimationPresetsController::kCustomPreset);
}

TEST_F(DialogTest, FlipbookPropertiesCorrectsFieldsOutOfRange) {
    TpWinAnimationPresetsController controller;
    // One wrong entry: what is typed, what the field must hold after losing the focus, and the
    // balloon's title and text joined by a line break.
    struct Case {
        int field;
        const char* typed;
        const char16_t* corrected;
        const char16_t* balloon;
    };
    // The rows leave the ranges at either end, and an empty field counts as below the minimum.
    // They run in order on one open dialog, so the last correction of each field is what later
    // steps start from: 3840, 16 and 1000.
    const Case cases[] = {
        {kWidth, "4000", u"3840",
         u"Invalid Width\nA value between 16 and 3840 is required. The nearest value was substituted."},
        {kHeight, "", u"16",
         u"Invalid Height\nA value between 16 and 3508 is required. The nearest value was substituted."},
        {kFrames, "1", u"2",
         u"Invalid Frame Number\nA value between 2 and 1000 is required. The nearest value was substituted."},
        {kFrames, "1001", u"1000",
         u"Invalid Frame Number\nA value between 2 and 1000 is required. The nearest value was substituted."},
    };
    std::vector<Step> steps;
    for (const Case& c : cases) {
        // The case is copied into the step, which runs later from a timer inside runDialog(), when
        // the loop variable is gone.
        steps.push_back([c](HWND d) {
            retype(d, c.field, c.typed);
            // Typing alone corrects nothing; the check runs when the field loses the focus.
            leave(d, c.field);
            EXPECT_EQ(text(d, c.field), c.corrected) << c.typed;
            EXPECT_EQ(balloonTipText(GetDlgItem(d, c.field)), c.balloon);
        });
    }
    // Enter with a value out of range keeps the dialog open and corrects the field.
    steps.push_back([](HWND d) { retype(d, kWidth, "5"); });
    // Enter gets a step of its own, so that its messages are handled before the next step looks at
    // the field and the window.
    steps.push_back([](HWND d) { QTest::keyClick(edit(d, kWidth), Qt::Key_Return); });
    steps.push_back([](HWND d) {
        EXPECT_EQ(text(d, kWidth), u"16");
        EXPECT_TRUE(IsWindowVisible(d));
        click(d, IDOK);
    });
    script(steps, kFlipbook);
    EXPECT_TRUE(controller.runDialog());
    // Width is 16 from the 5 refused at Enter, height 16 from the emptied field, and the frame
    // count 1000 from 1001.
    EXPECT_EQ(controller.width(), 16);
    EXPECT_EQ(controller.height(), 16);
    EXPECT_EQ(controller.frameCount(), 1000);
}

// Calls the controller directly, without a window, with indexes a user could not pick from the
// lists as well as a valid one.
TEST(AnimationPresets, ControllerRules) {
    TpWinAnimationPresetsController controller;
    controller.applyPreset(-1);  // compared unsigned: nothing but the index changes
    EXPECT_EQ(controller.presetIndex(), -1);
    EXPECT_EQ(controller.width(), 1280);
    controller.applyPreset(6);
    EXPECT_EQ(controller.height(), 2339);
    // An index outside the list leaves the rate at its starting 24.
    controller.selectFrameRate(9);
    EXPECT_EQ(controller.frameRate(), 24);
    EXPECT_EQ(editFlipbookProperties(), editFlipbookProperties());
}

TEST_F(DialogTest, LoopParametersShowSpeedAndStoreItOnOk) {
    int loops = 3;
    float speed = 2.7f;
    script({[](HWND d) {
                // The trackbar holds whole positions, so 2.7 is shown as 2, with the fraction cut
                // off and not rounded.
                EXPECT_EQ(text(d, TpWin32ActionsDialog::kSpeedText), u"2");
                EXPECT_EQ(SendDlgItemMessageW(d, TpWin32ActionsDialog::kSpeedTrackbar, TBM_GETPOS, 0, 0), 2);
                EXPECT_EQ(SendDlgItemMessageW(d, TpWin32ActionsDialog::kSpeedTrackbar, TBM_GETNUMTICS, 0, 0),
                          10);
                EXPECT_EQ(text(d, TpWin32ActionsDialog::kLoopCount), u"3");
            },
            [](HWND d) { click(d, IDOK); }},
           u"Dialog");
    EXPECT_TRUE(editLoopParameters(&owner, loops, speed));
    EXPECT_EQ(loops, 3);
    // OK stores the trackbar's position, so confirming without touching anything still turns 2.7
    // into 2.0. The next run therefore starts at 2, and one key press takes it to 3.
    EXPECT_FLOAT_EQ(speed, 2.0f);

    // Moving the trackbar shows the speed at once and changes it only on OK.
    script({[](HWND d) {
                QTest::keyClick(controlAs<QSlider>(GetDlgItem(d, TpWin32ActionsDialog::kSpeedTrackbar)),
                                Qt::Key_Right);
                // Read in the same step as the key press: the text must follow the trackbar
                // directly, not after a later message.
                EXPECT_EQ(text(d, TpWin32ActionsDialog::kSpeedText), u"3");
                retype(d, TpWin32ActionsDialog::kLoopCount, "12");
            },
            [](HWND d) { click(d, IDOK); }},
           u"Dialog");
    EXPECT_TRUE(editLoopParameters(&owner, loops, speed));
    EXPECT_EQ(loops, 12);
    EXPECT_FLOAT_EQ(speed, 3.0f);
}

TEST_F(DialogTest, LoopParametersCancelAndCloseKeepTheValues) {
    // The two ways out that must discard the edits: the Cancel button and the close box. Each gets
    // its own run with fresh values.
    const std::vector<Step> ends{[](HWND d) { click(d, IDCANCEL); }, [](HWND d) { hostWidget(d)->close(); }};
    for (const Step& end : ends) {
        int loops = 5;
        float speed = 4.0f;
        // Both fields are changed first, so that a store by mistake would show as 9 loops or
        // another speed.
        script({[](HWND d) {
                    retype(d, TpWin32ActionsDialog::kLoopCount, "9");
                    QTest::keyClick(controlAs<QSlider>(GetDlgItem(d, TpWin32ActionsDialog::kSpeedTrackbar)),
                                    Qt::Key_Right);
                },
                end},
               u"Dialog");
        EXPECT_FALSE(editLoopParameters(&owner, loops, speed));
        EXPECT_EQ(loops, 5);
        EXPECT_FLOAT_EQ(speed, 4.0f);
    }
    // Without a main frame nothing shows and nothing changes.
    int loops = 1;
    float speed = 1.0f;
    // No script is set, because the call must return without opening a window; the lookup by
    // caption confirms that none is left.
    EXPECT_FALSE(editLoopParameters(nullptr, loops, speed));
    EXPECT_EQ(shown(u"Dialog"), nullptr);
}

TEST_F(DialogTest, AboutBoxShowsTheProductAndClosesWithOk) {
    // Filled in while the box is open and compared after it has closed, when currentAboutBox() no
    // longer gives the controller.
    TpAboutBoxController* during = nullptr;
    script({[&](HWND d) {
                during = currentAboutBox();
                // The banner is drawn into its owner-drawn item, centred and scaled down to fit.
                QWidget* banner = controlWidget(GetDlgItem(d, TpWin32AboutBoxDialog::kBanner));
                // Grabbing the widget makes it paint, so the pixels below come from the dialog's
                // own drawing of the item.
                const QImage shot = banner->grab().toImage();
                const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
                EXPECT_GT(middle.blue(), middle.red() + 40) << "no banner picture";
                // Column 1 at half height lies in the strip left free beside the picture. A
                // picture stretched over the whole item would cover it, and the window colour
                // would not show.
                EXPECT_EQ(shot.pixelColor(1, shot.height() / 2), banner->palette().color(QPalette::Window))
                    << "the picture keeps its proportions";
                EXPECT_EQ(text(d, TpWin32AboutBoxDialog::kProductName), u"Quillstead");
                EXPECT_EQ(text(d, TpWin32AboutBoxDialog::kVersion), u"Version 9.0.0.0");
                EXPECT_EQ(text(d, TpWin32AboutBoxDialog::kBuild).substr(0, 2), u"  ");
                // Just the fixed parts of the line are compared, since the rest may differ from
                // build to build.
                EXPECT_NE(text(d, TpWin32AboutBoxDialog::kBuild).find(u"(Build "), std::u16string::npos);
                EXPECT_NE(text(d, TpWin32AboutBoxDialog::kCredits).find(u"Copyright"), std::u16string::npos);
                EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, TpWin32AboutBoxDialog::kApprove)));
                // The build line in dark red, the credits on the window colour.
                const QPalette build = controlWidget(GetDlgItem(d, TpWin32AboutBoxDialog::kBuild))->palette();
                EXPECT_EQ(build.color(QPalette::Text), QColor(128, 0, 0));
                const QPalette credits =
                    controlWidget(GetDlgItem(d, TpWin32AboutBoxDialog::kCredits))->palette();
                EXPECT_EQ(credits.color(QPalette::Base), QApplication::palette().color(QPalette::Base));
                // The counter-check: the dark red must belong to the build line and not be given
                // to every text item.
                EXPECT_NE(controlWidget(GetDlgItem(d, TpWin32AboutBoxDialog::kVersion))
                              ->palette()
                              .color(QPalette::Text),
                          QColor(128, 0, 0));
                // Escape reaches the dialog as IDCANCEL, which does not close it.
                QTest::keyClick(edit(d, TpWin32AboutBoxDialog::kVersion), Qt::Key_Escape);
            },
            [](HWND d) {
                // Escape was sent in the step before, so by now it has been handled, and a dialog
                // that took it as a cancel would be gone.
                EXPECT_TRUE(IsWindowVisible(d));
                // A click on the empty area opens the support information.
                RECT r{200, 170, 0, 0};
                // The point is given in dialog units and turned into pixels, so it hits the same
                // empty spot whatever the dialog's font. The click uses just the left and top
                // values.
                MapDialogRect(d, &r);
                QTest::mouseClick(hostWidget(d), Qt::LeftButton, {}, QPoint(r.left, r.top));
            },
            [](HWND d) {
                // The count goes up through the hook that the fixture installed in place of the
                // real support dialog.
                EXPECT_EQ(Hooks::supportRuns, 1);
                hostWidget(d)->close();  // the close box
            }},
           u"About Quillstead");
    showAboutBox(&owner);
    EXPECT_NE(during, nullptr);
    EXPECT_EQ(currentAboutBox(), nullptr);
    // The owner hears twice: the controller when the box opens and null when it is done, so it
    // keeps no pointer to a controller that has ended. ASSERT stops here on another count, because
    // the next lines index the list.
    ASSERT_EQ(owner.registrations.size(), 2u);
    EXPECT_EQ(owner.registrations[0], during);
    EXPECT_EQ(owner.registrations[1], nullptr);
}

TEST_F(DialogTest, AboutBoxFollowsADpiChange) {
    // The test holds the controller itself instead of calling showAboutBox(), to look at the
    // dialog object while it runs.
    TpWinAboutBoxController controller(&owner);
    TpWin32AboutBoxDialog* dialog = controller.dialog();
    // Declared outside the steps, because the first one saves the font and the second compares
    // with it.
    HFONT before = nullptr;
    script({[&](HWND d) {
                EXPECT_FLOAT_EQ(dialog->bannerScale(), 1.0f);
                ASSERT_NE(dialog->banner(), nullptr);
                EXPECT_EQ(dialog->banner()->GetWidth(), 524u);
                before = dialog->itemFont();
                EXPECT_EQ(SendDlgItemMessageW(d, TpWin32AboutBoxDialog::kProductName, WM_GETFONT, 0, 0),
                          reinterpret_cast<LRESULT>(before));
                // The change is checked in the next step, after the dialog has handled its
                // messages. The scale is relative to 96 dpi: 192 / 96 = 2.0.
                setDisplayDpiOverride(192);
            },
            [&](HWND d) {
                EXPECT_FLOAT_EQ(dialog->bannerScale(), 2.0f);
                ASSERT_NE(dialog->banner(), nullptr);
                // Twice the 524 pixels of the first picture: the banner is replaced by a larger
                // one, not just stretched.
                EXPECT_EQ(dialog->banner()->GetWidth(), 1048u);  // the "-2x" picture
                EXPECT_NE(dialog->itemFont(), before);
                const QFont font = controlWidget(GetDlgItem(d, TpWin32AboutBoxDialog::kProductName))->font();
                EXPECT_EQ(font.pixelSize(), 28);
                // Taken back before the dialog closes, so that the 192 dpi do not carry over into
                // the tests that follow.
                setDisplayDpiOverride(0);
                click(d, IDOK);
            }},
           u"About Quillstead");
    EXPECT_TRUE(controller.run());
    // Without an owner run() answers false and shows nothing, so this part needs no script.
    TpWinAboutBoxController orphan(nullptr);
    EXPECT_FALSE(orphan.run());
}

TEST_F(DialogTest, AboutBoxCrashTestThrowsAfterClosing) {
    qputenv("QSP_CER_TEST", "");
    // The click is needed even here: the exception comes out of showAboutBox() once the box has
    // closed, not while it is open.
    script({[](HWND d) { click(d, IDOK); }}, u"About Quillstead");
    EXPECT_THROW(showAboutBox(&owner), TpCrashTestException);
    // EXPECT_THROW does not leave the test when it fails, so the variable is removed either way
    // and later About boxes in this process do not throw.
    qunsetenv("QSP_CER_TEST");
}

}  // namespace
