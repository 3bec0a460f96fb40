// The paint-core information window from its real template: the first update, the page cache's ratio and
// sizes in whole kilobytes, "Force Update", and counts that go on after the window is closed and shown
// again.
#include "Image/Smart/SmartImagePageCache.h"
#include "UI/Dialogs/Framework/tests/DialogFixture.h"
#include "UI/Dialogs/Small/DovezUdodInfo.h"
#include "UI/Dialogs/Small/tests/SmallShots.h"

namespace {

using namespace dialog_fixture;
using Dialog = TpWin32DovezUdodInfoDialog;

HWND infoWindow() {
    auto* controller = dynamic_cast<TpWinDovezUdodInfoController*>(TpDovezUdodInfoController::instance());
    return controller != nullptr ? controller->dialog().windowHandle() : nullptr;
}

class DovezUdodInfoTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        cache.hits = 0;
        cache.misses = 0;
        budget = cache.budget;
    }
    void TearDown() override {
        closeDovezUdodInfo();
        cache.budget = budget;
        DialogTest::TearDown();
    }
    SmartImagePageCache& cache = SmartImagePageCache::get();
    uint64_t budget = 0;
};

TEST_F(DovezUdodInfoTest, UpdatesCountOnAcrossCloseAndShow) {
    cache.budget = 1023;
    showDovezUdodInfo(&owner);
    const HWND d = infoWindow();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_EQ(text(d, Dialog::kUpdatesPerformed), u"1");
    EXPECT_EQ(text(d, Dialog::kHitRatio), u"100.0%");
    EXPECT_EQ(text(d, Dialog::kCacheHits), u"0");
    EXPECT_EQ(text(d, Dialog::kMaxImageCacheSize), u"0K");
    EXPECT_EQ(text(d, Dialog::kPagedOut), u"###");  // nothing measures it
    EXPECT_EQ(text(d, Dialog::kLayerStackCount), u"0");
    saveShot(hostWidget(d), "paint-core-information");

    cache.hits = 3;
    cache.misses = 1;
    cache.budget = 5 * 1024 + 1023;
    click(d, Dialog::kForceUpdate);
    EXPECT_EQ(text(d, Dialog::kUpdatesPerformed), u"2");
    EXPECT_EQ(text(d, Dialog::kHitRatio), u"75.0%");
    EXPECT_EQ(text(d, Dialog::kCacheHits), u"3");
    EXPECT_EQ(text(d, Dialog::kCacheMisses), u"1");
    EXPECT_EQ(text(d, Dialog::kMaxImageCacheSize), u"5K");
    // The buttons without behaviour change nothing.
    click(d, Dialog::kFlushUndoQueue);
    EXPECT_EQ(text(d, Dialog::kUpdatesPerformed), u"2");

    // The close box and Escape hide the window and keep it; showing it again updates once more.
    SendMessage(d, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(d));
    EXPECT_EQ(text(d, Dialog::kUpdatesPerformed), u"2");
    showDovezUdodInfo(&owner);
    EXPECT_EQ(infoWindow(), d);
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_EQ(text(d, Dialog::kUpdatesPerformed), u"3");
    SendMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindowVisible(d));
    hideDovezUdodInfo();

    // Shutdown ends it; without a main window nothing opens, but the count still starts.
    closeDovezUdodInfo();
    EXPECT_EQ(TpDovezUdodInfoController::instance(), nullptr);
    showDovezUdodInfo(nullptr);
    EXPECT_EQ(infoWindow(), nullptr);
    EXPECT_EQ(TpDovezUdodInfoController::instance()->updates(), 1);
}

}  // namespace
