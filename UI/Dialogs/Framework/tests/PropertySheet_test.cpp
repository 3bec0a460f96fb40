// The property sheet base over two real templates as pages.
#include <QTabBar>

#include "UI/Dialogs/Framework/PropertySheet.h"
#include "DialogFixture.h"

namespace {

using namespace dialog_fixture;

// Stands in for a concrete sheet and logs the page notifications in one flat list, so that a
// single comparison proves their order across pages. The log is not emptied by a run, so a test
// that runs the sheet twice clears it in between.
class TwoPages : public TpWin32PropertySheet {
public:
    int pageCount(HWND, int a, int b) override {
        passed = {a, b};
        return pages;
    }
    const char16_t* caption() override { return u"Sheet"; }
    LPCWSTR pageTemplate(int index) override { return MAKEINTRESOURCE(index == 0 ? 101u : 6400u); }
    // A nonzero answer refuses the cancel and keeps the sheet open; 0 lets it go on.
    int onQueryCancel(HWND, NMHDR*, LRESULT*) override { return refuseCancel ? 1 : 0; }
    int onSetActive(HWND page, NMHDR*, LRESULT*) override {
        events.push_back("set " + std::to_string(pageIndex(page)));
        return 0;
    }
    int onKillActive(HWND page, NMHDR*, LRESULT*) override {
        events.push_back("kill " + std::to_string(pageIndex(page)));
        return 0;
    }
    int onApply(HWND page, NMHDR*, LRESULT*) override {
        events.push_back("apply " + std::to_string(pageIndex(page)));
        return 0;
    }
    void onReset(HWND, bool cancelButton, LRESULT*) override {
        // The two spellings tell the Cancel button from the window's close box.
        events.push_back(cancelButton ? "reset" : "reset x");
    }
    INT_PTR onInitPage(HWND) override {
        ++inits;
        return 1;
    }

    int pages = 2;
    bool refuseCancel = false;
    int inits = 0;
    std::pair<int, int> passed;
    std::vector<std::string> events;
};

// The script looks the sheet up through its object instead of by caption, asking again before each
// step.
HWND sheetOf(const TwoPages& sheet) {
    return sheet.sheetWindow();
}

TEST_F(DialogTest, SheetRunsItsPagesAndAnswersHowItEnded) {
    TwoPages sheet;
    RECT placed{};
    script({[&](HWND d) {
                // This refused call passes 0, 0, yet the log ends with 3, 4, so it must fail
                // before pageCount is asked.
                EXPECT_EQ(sheet.run(owner.frame, 0, 0), -1);  // one sheet at a time
                GetWindowRect(d, &placed);
                // The user chooses the second tab.
                auto* tabs = hostWidget(d)->findChild<QTabBar*>();
                // A failing ASSERT leaves just this lambda; the script still goes on to the OK
                // click, so the run ends.
                ASSERT_NE(tabs, nullptr);
                QTest::keyClick(tabs, Qt::Key_Right);
            },
            [](HWND d) { click(d, IDOK); }},
           [&] { return sheetOf(sheet); });
    EXPECT_EQ(sheet.run(owner.frame, 3, 4), 1);
    EXPECT_EQ(sheet.passed, (std::pair<int, int>{3, 4}));
    EXPECT_EQ(sheet.inits, 2);
    // The Right key kills page 0 before it sets page 1. OK first kills the page being shown, then
    // applies both in index order.
    EXPECT_EQ(sheet.events,
              (std::vector<std::string>{"set 0", "kill 0", "set 1", "kill 1", "apply 0", "apply 1"}));
    // Centred on the parent, once.
    RECT frame;
    GetWindowRect(owner.frame, &frame);
    // The halves are whole numbers, so a sheet of odd width can be one off: 301 in a frame from 0
    // to 800 spans 249 to 550, whose middle comes out as 399, not 400.
    EXPECT_NEAR((placed.left + placed.right) / 2, (frame.left + frame.right) / 2, 1);
    EXPECT_NEAR((placed.top + placed.bottom) / 2, (frame.top + frame.bottom) / 2, 1);
}

TEST_F(DialogTest, SheetCancelAsksTheCurrentPage) {
    TwoPages sheet;
    sheet.refuseCancel = true;
    script({[&](HWND d) {
                click(d, IDCANCEL);  // refused: the sheet stays
            },
            [&](HWND d) {
                EXPECT_TRUE(IsWindowVisible(d));
                sheet.refuseCancel = false;
                hostWidget(d)->close();
            }},
           [&] { return sheetOf(sheet); });
    EXPECT_EQ(sheet.run(owner.frame, 0, 0), 2);
    // The refused click left no reset behind, and cancelling sends the shown page no kill.
    EXPECT_EQ(sheet.events, (std::vector<std::string>{"set 0", "reset x"}));

    sheet.events.clear();
    script({[](HWND d) { click(d, IDOK); }}, [&] { return sheetOf(sheet); });
    EXPECT_EQ(sheet.run(owner.frame, 0, 0), 1);  // a new run answers for itself

    // With no pages the run gives up with -1 and opens nothing, so no script is needed.
    sheet.pages = 0;
    EXPECT_EQ(sheet.run(owner.frame, 0, 0), -1);
}

TEST(PropertySheetPages, NumbersOfPageItems) {
    // The page helpers read the items of any dialog window.
    struct Blank : TpWin32PropertySheet {
        int pageCount(HWND, int, int) override { return 0; }
        const char16_t* caption() override { return u""; }
        LPCWSTR pageTemplate(int) override { return nullptr; }
    };
    const char text[] =
        R"(<dialog width="50" height="30"><control id="5" class="edit" x="0" y="0" width="40" height="12"/></dialog>)";
    DialogTemplate t;
    ASSERT_TRUE(parseDialogTemplate(text, sizeof text - 1, &t));
    const HWND page = CreateDialogIndirectParamW(
        nullptr, &t, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return 0; }, 0);
    ASSERT_NE(page, nullptr);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    // Set after the locale, because the text takes its decimal comma from there. No trailing zeros
    // are expected: 12.5 gives "12,5", not "12,500".
    ASSERT_TRUE(Blank::setPageItemNumber(page, 5, 12.5f, 3, true));
    char16_t buffer[32];
    GetDlgItemTextW(page, 5, buffer, 32);
    EXPECT_EQ(std::u16string(buffer), u"12,5");
    float value = 0;
    EXPECT_TRUE(Blank::getPageItemFloat(page, 5, &value));
    EXPECT_FLOAT_EQ(value, 12.5f);
    // 77 is a marker: "12,5" is no whole number, and a failed read must leave the caller's value
    // alone.
    int number = 77;
    EXPECT_FALSE(Blank::getPageItemInt(page, 5, &number));
    EXPECT_EQ(number, 77);
    SetDlgItemTextW(page, 5, u"");
    value = 3;
    EXPECT_FALSE(Blank::getPageItemFloat(page, 5, &value));
    EXPECT_FLOAT_EQ(value, 3.0f);
    DestroyWindow(page);
}

}  // namespace
