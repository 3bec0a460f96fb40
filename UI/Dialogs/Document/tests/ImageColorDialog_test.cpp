// The colour adjustment dialog from its real templates, driven as a user drives it: its three variants, the
// sliders and edit fields clamped and mapped both ways, Apply that adjusts and resets, OK and Cancel, the
// remembered size and place with the size limits, the left-handed mirror image, and the live preview, which
// shows before Apply what the layer holds after it.
#include "UI/Dialogs/Document/tests/DocumentDialogFixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <string>

#include "Commands/Actions/CanvasActions.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Native/dialog/Controls.h"
#include "UI/Dialogs/Document/ImageColorDialog.h"
#include "UI/Dialogs/Framework/tests/DialogFixture.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Monitors.h"
#include "native/Windows.h"

namespace {

using namespace native;
using document_dialogs::DocumentDialogTest;
using Dialog = TpWin32ImageColorDialog;
using Controller = TpImageColorController;

// Drives one controller's dialog at a time. The helpers reach the windows through colour, which
// run() sets only for the length of the modal run, so they may be called only from inside the
// steps.
class ImageColorDialogTest : public DocumentDialogTest {
protected:
    void SetUp() override {
        DocumentDialogTest::SetUp();
        // The dialog's place, its size and the handedness outlive a dialog, so they are cleared
        // before each test and again after it; otherwise the order of the tests would change the
        // results.
        forget();
        omUserPreference::lookupBool(u"Left Handed") = false;
    }
    void TearDown() override {
        forget();
        omUserPreference::lookupBool(u"Left Handed") = false;
        DocumentDialogTest::TearDown();
    }
    // The assignment through the returned reference matters: it puts both points back to kUnset
    // even where an earlier run has stored a value under the key.
    static void forget() {
        for (const char16_t* key : {u"Image Color Editor Position", u"Image Color Editor Size"})
            omUserPreference::registerPoint(key, omPreferencePoint{Dialog::kUnset, Dialog::kUnset}) =
                omPreferencePoint{Dialog::kUnset, Dialog::kUnset};
    }

    // Runs the controller's dialog with the user's steps; the run's answer.
    bool run(TpWinImageColorController& c, std::vector<Step> steps) {
        // Set before script(), because both lambdas and the helpers used by the steps read it.
        colour = &c;
        // This only queues the steps. Their timers fire inside the modal loop of c.run() below,
        // and the closing lambda serves a script that ends with the dialog still open.
        script(
            std::move(steps), [this] { return colour->dialog() != nullptr && IsWindowVisible(dialog()); },
            [this] { EndDialog(dialog(), IDCANCEL); });
        // True after OK and false after Cancel, which is why the tests wrap run() in EXPECT_TRUE
        // or EXPECT_FALSE according to the button their last step presses.
        const bool accepted = c.run(controller);
        colour = nullptr;
        return accepted;
    }
    HWND dialog() const { return colour->dialog()->windowHandle(); }
    // The sliders and edit fields are children of this inner page, while the buttons and check
    // boxes belong to dialog(); an id looked up in the wrong one of the two is not found.
    HWND page() const { return colour->dialog()->page().windowHandle(); }
    std::u16string field(int parameter) const { return dialog_fixture::text(page(), Dialog::kControls[parameter].edit); }
    // Without further arguments this reads the position, which is in slider units and not always
    // the number in the edit field: contrast -50 stands at position -100.
    LRESULT slider(int parameter, UINT message = TBM_GETPOS, WPARAM wParam = 0) const {
        return SendDlgItemMessageW(page(), Dialog::kControls[parameter].slider, message, wParam, 0);
    }
    // Leaving the field is what makes the dialog take the text, clamp it and move the slider. A
    // test that wants text still uncommitted calls retype() alone.
    void type(int parameter, const char* text) const {
        dialog_fixture::retype(page(), Dialog::kControls[parameter].edit, text);
        dialog_fixture::leave(page(), Dialog::kControls[parameter].edit);
    }
    // Clicks the Qt button behind the native control, so the press takes the same way as a user's
    // mouse.
    void press(int id) const {
        QTest::mouseClick(controlAs<QAbstractButton>(GetDlgItem(dialog(), id)), Qt::LeftButton);
    }
    void slide(int parameter, Qt::Key key) const {
        QTest::keyClick(controlAs<QSlider>(GetDlgItem(page(), Dialog::kControls[parameter].slider)), key);
    }
    // Screen coordinates with the window's frame included, unlike client() and item().
    RECT frame() const {
        RECT r;
        GetWindowRect(dialog(), &r);
        return r;
    }
    // A client rectangle starts at 0, 0, so right and bottom are also the width and the height.
    RECT client(HWND window) const {
        RECT r;
        GetClientRect(window, &r);
        return r;
    }
    // The rectangle of a child within the dialog, to be compared with other items and with
    // client(dialog()).
    RECT item(HWND window) const {
        RECT r;
        colour->dialog()->itemRect(window, &r);
        return r;
    }
    // The preview's current picture.
    std::vector<uint8_t> preview() const {
        // The cast fails if the dialog holds another kind of preview; the test then records a
        // failure and gets an empty picture.
        auto* window = dynamic_cast<TpWin32ImageColorPreview*>(colour->dialog()->preview());
        EXPECT_NE(window, nullptr);
        ilKVMemoryImg* image = window != nullptr ? window->generator()->engine()->getPreviewImage() : nullptr;
        if (image == nullptr)
            return {};
        image->validate();
        return tifftest::pixelsOf(image, 0, 0, image->size.x, image->size.y);
    }
    // The preview's pixels at the middles of the four blocks of paintBlocks().
    std::vector<uint8_t> blockMiddles(const std::vector<uint8_t>& picture) const {
        // The picture must come from the preview at its present size, because the byte offsets are
        // worked out from the window's width and height. The figures 120 and 90 tie this to the
        // fixture's default canvas.
        auto* window = dynamic_cast<TpWin32ImageColorPreview*>(colour->dialog()->preview());
        const int pw = window->width(), ph = window->height();
        // The canvas is fitted whole and centred. In a 400 x 270 preview the scale is min(3.33, 3)
        // = 3 and the side margin (400 - 360) / 2 = 20, so the canvas point 30, 22 is read at 110,
        // 66.
        const float s = std::min(pw / 120.0f, ph / 90.0f);
        std::vector<uint8_t> out;
        // paintBlocks() changes colour at x = 60 and y = 45. The middles lie far from these edges,
        // so smoothing by the scaling does not reach the samples.
        for (const auto& [cx, cy] : std::vector<std::pair<int, int>>{{30, 22}, {90, 22}, {30, 67}, {90, 67}}) {
            const int x = int((pw - 120 * s) / 2 + cx * s), y = int((ph - 90 * s) / 2 + cy * s);
            const size_t at = (size_t(y) * pw + x) * 4;
            out.insert(out.end(), picture.begin() + long(at), picture.begin() + long(at) + 4);
        }
        return out;
    }
    // Compares every channel, alpha included, and the tolerance itself still passes: with 8, the
    // values 100 and 108 are near, 100 and 109 are not. Pictures of different length never are.
    static bool near(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (std::abs(int(a[i]) - int(b[i])) > tolerance)
                return false;
        }
        return true;
    }

    TpWinImageColorController* colour = nullptr;
};

// Each type runs its own dialog. A slider id that belongs to the variant's page shows that the
// right page was put in, and the gray check is visible for colour balance only.
TEST_F(ImageColorDialogTest, EachVariantShowsItsTitlePageAndGrayCheck) {
    struct Case {
        int type;
        const char16_t* title;
        int firstSlider;
        bool grayShown;
    };
    const Case cases[] = {{0, u"Brightness/Contrast", 7704, false},
                          {1, u"Hue/Saturation", 7710, false},
                          {2, u"Color Balance", 7734, true}};
    for (const Case& c : cases) {
        TpWinImageColorController variant(c.type);
        EXPECT_FALSE(run(variant, {[&] {
                             char16_t title[64];
                             GetWindowTextW(dialog(), title, 64);
                             EXPECT_EQ(std::u16string(title), c.title);
                             EXPECT_NE(GetDlgItem(page(), c.firstSlider), nullptr) << c.type;
                             EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog(), Dialog::kGrayCheck)), c.grayShown);
                             EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog(), Dialog::kPagePlace)));
                             EXPECT_TRUE(colour->isPreviewChecked());
                             EXPECT_FALSE(colour->isShowAllChecked());
                             press(IDCANCEL);
                         }}))
            << c.type;
    }
}

// Checks both directions: a typed number is clamped and moves the slider, and a moved slider
// rewrites the number.
TEST_F(ImageColorDialogTest, SlidersAndFieldsClampAndMapBothWays) {
    TpWinImageColorController c(Controller::kBrightnessContrast);
    EXPECT_FALSE(run(c, {[&] {
                     // Five marks on each slider: the ends and three inner ones; contrast's range doubled below 0.
                     EXPECT_EQ(slider(Controller::kBrightness, TBM_GETNUMTICS), 5);
                     // TBM_GETNUMTICS counts the two end marks but TBM_GETTIC does not, so index 0
                     // is the first mark after the low end and index 2 the last one before the
                     // high end.
                     EXPECT_EQ(slider(Controller::kBrightness, TBM_GETTIC, 0), -75);
                     EXPECT_EQ(slider(Controller::kBrightness, TBM_GETTIC, 2), 75);
                     // Contrast runs from -50 to 100. Doubling the negative half puts 0 in the
                     // middle of the slider, so the mark at position -50 stands for contrast -25.
                     EXPECT_EQ(slider(Controller::kContrast, TBM_GETRANGEMIN), -100);
                     EXPECT_EQ(slider(Controller::kContrast, TBM_GETTIC, 0), -50);
                     EXPECT_EQ(field(Controller::kBrightness), u"0");

                     type(Controller::kBrightness, "500");
                     EXPECT_EQ(field(Controller::kBrightness), u"150");
                     EXPECT_EQ(slider(Controller::kBrightness), 150);
                     // Text without a number counts as 0 instead of keeping the 150 from before.
                     type(Controller::kBrightness, "-abc");
                     EXPECT_EQ(field(Controller::kBrightness), u"0");

                     // Home goes to position -100, which the field has to show halved, as -50; End
                     // goes to 100, which is shown unchanged.
                     slide(Controller::kContrast, Qt::Key_Home);
                     EXPECT_EQ(field(Controller::kContrast), u"-50");
                     slide(Controller::kContrast, Qt::Key_End);
                     EXPECT_EQ(field(Controller::kContrast), u"100");
                     type(Controller::kContrast, "-50");
                     EXPECT_EQ(slider(Controller::kContrast), -100);
                     // The clamp works on the field's value, before the doubling, so the lowest
                     // number is -50 and not -100.
                     type(Controller::kContrast, "-300");
                     EXPECT_EQ(field(Controller::kContrast), u"-50");
                     press(IDCANCEL);
                 }}));
    EXPECT_EQ(c.brightness, 0.0f);

    // The colour pairs get eleven marks, every 20.
    TpWinImageColorController balance(Controller::kColorBalance);
    EXPECT_FALSE(run(balance, {[&] {
                         // Eleven marks include both ends, which leaves nine inner ones with the
                         // indices 0 to 8: -80 + 8 * 20 = 80.
                         EXPECT_EQ(slider(Controller::kMagentaGreen, TBM_GETNUMTICS), 11);
                         EXPECT_EQ(slider(Controller::kMagentaGreen, TBM_GETTIC, 0), -80);
                         EXPECT_EQ(slider(Controller::kMagentaGreen, TBM_GETTIC, 8), 80);
                         press(IDCANCEL);
                     }}));
}

// Apply works on the layer at once and leaves the dialog open with its values at 0, so a second
// Apply adds to the first. OK must not repeat what Apply has already done.
TEST_F(ImageColorDialogTest, ApplyAdjustsAndResetsAndOkTakesTheScaledValues) {
    paintBlocks();
    const std::vector<uint8_t> before = layerPixels();
    // Started after the layer is painted, so the list holds only what the dialog submits; the
    // fixture's TearDown() stops the recording and deletes the actions.
    recorder().startRecording();
    std::vector<uint8_t> once;
    TpWinImageColorController c(Controller::kBrightnessContrast);
    EXPECT_TRUE(run(c, {[&] {
                            type(Controller::kBrightness, "30");
                            press(Dialog::kApply);
                            once = layerPixels();
                            EXPECT_NE(once, before);
                            EXPECT_EQ(field(Controller::kBrightness), u"0");
                            EXPECT_EQ(slider(Controller::kBrightness), 0);
                            // The same 30 again, now on the adjusted layer: the pixels must differ
                            // from those after the first Apply, which proves that it does not
                            // start over from the original.
                            type(Controller::kBrightness, "30");
                            press(Dialog::kApply);
                            EXPECT_NE(layerPixels(), once);
                            // The values are back at 0 here, so OK ends the run with true but
                            // submits no third action.
                            press(IDOK);
                        }}));
    // Two steps of brightness 30 / 150; OK at zero gives zero results, which record nothing more.
    ASSERT_EQ(recorder().recorded().size(), 2u);
    for (omAction* action : recorder().recorded()) {
        const auto* adjust = dynamic_cast<const TpImageColorAction*>(action);
        ASSERT_NE(adjust, nullptr);
        EXPECT_EQ(adjust->type, 0);
        // Each action carries its own step, 30 / 150 = 0.2, and not the sum of both.
        EXPECT_FLOAT_EQ(adjust->parm1, 0.2f);
        EXPECT_EQ(adjust->parm2, 0.0f);
    }
    EXPECT_EQ(c.brightness, 0.0f);
    EXPECT_EQ(c.contrast, 0.0f);

    // OK with values typed and not yet left: they count, clamped and scaled.
    TpWinImageColorController hue(Controller::kHueSaturation);
    EXPECT_TRUE(run(hue, {[&] {
                        dialog_fixture::retype(page(), Dialog::kControls[Controller::kHue].edit, "30");
                        dialog_fixture::retype(page(), Dialog::kControls[Controller::kSaturation].edit, "250");
                        dialog_fixture::retype(page(), Dialog::kControls[Controller::kLightness].edit, "-40");
                        press(IDOK);
                    }}));
    // The hue keeps its degrees but changes sign, so 30 gives -30.
    EXPECT_EQ(hue.hue, -30.0f);
    // 250 is first clamped to 100 and then divided by 100; without the clamp this would be 2.5.
    // The lightness is scaled the same way, -40 to -0.4.
    EXPECT_EQ(hue.saturation, 1.0f);
    EXPECT_FLOAT_EQ(hue.lightness, -0.4f);
}

// The cases share one layer and each ends by applying its values, so a later case begins with the
// colours the earlier one left. For that reason the plain picture is read anew in every run.
TEST_F(ImageColorDialogTest, ThePreviewShowsBeforeApplyWhatTheLayerHoldsAfterIt) {
    paintBlocks();
    struct Case {
        int type;
        std::vector<std::pair<int, const char*>> values;
        bool gray;
    };
    const Case cases[] = {
        {0, {{Controller::kBrightness, "40"}, {Controller::kContrast, "30"}}, false},
        {1, {{Controller::kHue, "60"}, {Controller::kSaturation, "-50"}, {Controller::kLightness, "20"}}, false},
        {2, {{Controller::kCyanRed, "70"}, {Controller::kMagentaGreen, "-40"}, {Controller::kYellowBlue, "30"}}, true},
    };
    for (const Case& k : cases) {
        TpWinImageColorController c(k.type);
        EXPECT_TRUE(run(c, {[&] {
                                const std::vector<uint8_t> plain = blockMiddles(preview());
                                for (const auto& [parameter, text] : k.values)
                                    type(parameter, text);
                                // Pressed only for colour balance, the one variant that shows this
                                // check box. It comes before the adjusted picture is taken, so
                                // that Apply is compared under the same setting.
                                if (k.gray)
                                    press(Dialog::kGrayCheck);
                                const std::vector<uint8_t> adjusted = blockMiddles(preview());
                                // At least one channel of one block has to move by more than 8
                                // levels; otherwise the comparison after Apply would also pass
                                // with a preview that does nothing.
                                EXPECT_FALSE(near(adjusted, plain, 8)) << k.type << ": the preview shows no change";
                                // Without "Preview" the picture is the layer as it is.
                                press(Dialog::kPreviewCheck);
                                // Exact equality, without tolerance: switching the preview off
                                // must bring back the plain pixels, and switching it on the same
                                // adjusted ones, the typed values having stayed.
                                EXPECT_EQ(blockMiddles(preview()), plain) << k.type;
                                press(Dialog::kPreviewCheck);
                                EXPECT_EQ(blockMiddles(preview()), adjusted) << k.type;
                                // After Apply the sliders are at 0 and the picture shows the adjusted layer.
                                press(Dialog::kApply);
                                // The adjustment is now in the layer and no longer computed for
                                // the preview, so one level of difference in a channel is allowed.
                                EXPECT_TRUE(near(blockMiddles(preview()), adjusted, 1)) << k.type;
                                // Everything is at 0 after Apply, so OK adds no second adjustment
                                // to the layer that the next case starts from.
                                press(IDOK);
                            }}))
            << k.type;
    }
}

// On a large canvas the preview works on a reduced copy in a layer stack of its own. The test
// makes sure that Apply still reaches the full-size document and that no stack is left behind.
TEST_F(ImageColorDialogTest, ALargeCanvasIsPreviewedReducedAndApplyAdjustsTheDocument) {
    newDocument(1200, 700);
    // The blocks keep their 120 x 90 pixels here and cover only a part of the canvas, so
    // blockMiddles() would not fit this document.
    paintBlocks();
    const std::vector<uint8_t> before = layerPixels();
    // Counted before the dialog opens, to be compared once it has closed.
    const int32_t stacks = PaintManager::Instance().GetStackCount();
    TpWinImageColorController c(Controller::kHueSaturation);
    EXPECT_TRUE(run(c, {[&] {
                            auto* window = dynamic_cast<TpWin32ImageColorPreview*>(colour->dialog()->preview());
                            // A failed ASSERT leaves only this step, not the test. The button at
                            // its end is then never pressed, and the script reports the open
                            // dialog and closes it.
                            ASSERT_NE(window, nullptr);
                            EXPECT_TRUE(window->generator()->engine()->isReduced());
                            type(Controller::kHue, "90");
                            press(Dialog::kShowAll);
                            // The preview's stack must not stay the current one while the dialog
                            // is open, or work meant for the document would go to the copy.
                            EXPECT_EQ(PaintManager::Instance().GetCurrentLayerStackIndex(), documentStack());
                            press(Dialog::kApply);
                            // Read from the document's own stack, so a change made only to the
                            // reduced copy would fail here.
                            EXPECT_NE(layerPixels(), before);
                            press(IDOK);
                        }}));
    // The reduced copy and the preview's own stack go with the dialog.
    EXPECT_EQ(PaintManager::Instance().GetStackCount(), stacks);
    EXPECT_EQ(PaintManager::Instance().GetCurrentLayerStackIndex(), documentStack());
}

// Three runs build on one another: the first is resized and moved, the second must open just so,
// and the third must refuse a place that cannot be reached. The fixture's forget() makes the first
// a true first opening.
TEST_F(ImageColorDialogTest, SizeAndPlaceAreRememberedWithinTheirLimits) {
    HWND frameWindow = static_cast<HWND>(controller->mainWindowHandle());
    RECT ownerClient;
    GetClientRect(frameWindow, &ownerClient);
    POINT ownerOrigin{0, 0};
    ClientToScreen(frameWindow, &ownerOrigin);
    RECT clientAfterResize{0, 0, 0, 0};
    TpWinImageColorController first(Controller::kHueSaturation);
    run(first, {[&] {
            // The first opening: half the owner's client area, centred on it.
            const RECT r = frame();
            // A client area 1000 wide gives a dialog 500 wide that starts 250 from the owner's
            // left edge.
            EXPECT_EQ(r.right - r.left, ownerClient.right / 2);
            EXPECT_EQ(r.bottom - r.top, ownerClient.bottom / 2);
            EXPECT_EQ(r.left, ownerOrigin.x + (ownerClient.right - (r.right - r.left)) / 2);
            EXPECT_EQ(r.top, ownerOrigin.y + (ownerClient.bottom - (r.bottom - r.top)) / 2);
            // The user's size limits: 560 x 330 at the 96 DPI of the test screen, two thirds of the work area.
            MINMAXINFO limits{};
            SendMessage(dialog(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
            EXPECT_EQ(limits.ptMinTrackSize.x, 560);
            EXPECT_EQ(limits.ptMinTrackSize.y, 330);
            MONITORINFO monitor;
            ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(dialog(), MONITOR_DEFAULTTONEAREST), &monitor));
            // Whole-number division, in the same order as expected of the dialog: a work area 1000
            // wide allows 666.
            EXPECT_EQ(limits.ptMaxTrackSize.x, 2 * (monitor.rcWork.right - monitor.rcWork.left) / 3);
            EXPECT_EQ(limits.ptMaxTrackSize.y, 2 * (monitor.rcWork.bottom - monitor.rcWork.top) / 3);
            // The outer size, chosen above the minimum of 560 x 330 so that the lower limit does
            // not alter it.
            SetWindowPos(dialog(), nullptr, 40, 50, 700, 420, SWP_NOZORDER);
            // Kept for the second run, which compares client sizes with each other and not with
            // the 700 x 420 of the frame.
            clientAfterResize = client(dialog());
            // The preview is made again at its new size at once.
            auto* preview = dynamic_cast<TpWin32ImageColorPreview*>(colour->dialog()->preview());
            ilKVMemoryImg* picture = preview->generator()->engine()->getPreviewImage();
            EXPECT_EQ(picture->size.x, client(preview->handle()).right);
            EXPECT_EQ(picture->size.y, client(preview->handle()).bottom);
            // The layout follows: the page and the buttons at the right, the preview over the rest.
            const RECT pageRect = item(page());
            const RECT previewRect = item(GetDlgItem(dialog(), Dialog::kPreviewItem));
            EXPECT_LT(previewRect.right, pageRect.left);
            EXPECT_EQ(previewRect.bottom - previewRect.top, clientAfterResize.bottom);
            // The page may keep a margin of less than 10 pixels at the right edge, while the
            // preview has to fill the full height.
            EXPECT_GT(pageRect.right, clientAfterResize.right - 10);
            EXPECT_LE(item(GetDlgItem(dialog(), IDCANCEL)).right, pageRect.right);
            // Cancel drops the colour values but must still remember the place and the size, as
            // the next run shows.
            press(IDCANCEL);
        }});
    TpWinImageColorController again(Controller::kHueSaturation);
    run(again, {[&] {
            const RECT r = frame();
            EXPECT_EQ(r.left, 40);
            EXPECT_EQ(r.top, 50);
            const RECT c = client(dialog());
            EXPECT_EQ(c.right, clientAfterResize.right);
            EXPECT_EQ(c.bottom, clientAfterResize.bottom);
            // A place whose title bar would be off the screen.
            SetWindowPos(dialog(), nullptr, -5000, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            press(IDCANCEL);
        }});
    TpWinImageColorController centred(Controller::kHueSaturation);
    run(centred, {[&] {
            const RECT r = frame();
            // The stored place is given up and the dialog is centred again. The limit at 0 matters
            // when the dialog is wider than the owner: 600 and 700 would give -50, and the left
            // edges are aligned instead.
            EXPECT_EQ(r.left, ownerOrigin.x + std::max<long>(0, (ownerClient.right - (r.right - r.left)) / 2));
            press(IDCANCEL);
        }});
}

TEST_F(ImageColorDialogTest, LeftHandedPutsThePreviewOnTheRight) {
    // Set before the run, because the choice of the outer template depends on it; TearDown() puts
    // it back for the other tests.
    omUserPreference::lookupBool(u"Left Handed") = true;
    EXPECT_EQ(Dialog::outerTemplate(), Dialog::kLeftHandedTemplate);
    TpWinImageColorController c(Controller::kColorBalance);
    run(c, {[&] {
            // Once as opened and once after a resize, so that both the template and the layout
            // code have to keep the mirrored order.
            for (int size : {0, 1}) {
                if (size == 1)
                    SetWindowPos(dialog(), nullptr, 0, 0, 760, 450, SWP_NOMOVE | SWP_NOZORDER);
                const RECT pageRect = item(page());
                const RECT previewRect = item(GetDlgItem(dialog(), Dialog::kPreviewItem));
                EXPECT_GT(previewRect.left, pageRect.right) << size;
                // Mirrored, the preview reaches the right edge of the client area, and the buttons
                // stay with the page at the left.
                EXPECT_EQ(previewRect.right, client(dialog()).right) << size;
                EXPECT_GE(item(GetDlgItem(dialog(), Dialog::kReset)).left, pageRect.left) << size;
            }
            press(IDCANCEL);
        }});
}

}  // namespace
